// Drawing a mesh subset through its device: the vertex and index data are
// copied to GPU buffers on the first draw and again after the mesh changed.
#include <algorithm>
#include <memory>

#include "platform/gfx/backend/device_backend.h"
#include "platform/gfx/device/device.h"
#include "platform/gfx/meshes/mesh.h"

namespace platform::gfx {

namespace {

// The GPU copy of one mesh for one device.
class MeshGpuCopy : public RefCounted {
 public:
  std::weak_ptr<VideoMemory> device;  // identifies the device the buffers belong to
  uint64_t revision = 0;
  ComPtr<GpuBuffer> vertices;
  ComPtr<GpuBuffer> indices;
  bool indices32 = false;
  bool grouped = false;  // faces regrouped by attribute (a mesh without attribute table)
  // Per attribute id of a grouped copy: first index and face count.
  struct Range {
    DWORD attribId, firstIndex, faces;
  };
  std::vector<Range> ranges;
};

// Pre-transformed (XYZRHW) vertices are not drawn by the layer.
VertexLayout DrawLayout(DWORD fvf, const FvfLayout& f) {
  VertexLayout l;
  if (!f.valid || f.position < 0 || (fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ) return l;
  l.stride = f.stride;
  l.position = f.position;
  l.normal = f.normal;
  l.colour = f.diffuse;
  l.texcoord = f.texCount > 0 ? f.tex[0] : -1;
  return l;
}

MeshGpuCopy* Upload(Mesh& mesh, DeviceBackend& device) {
  auto* copy = static_cast<MeshGpuCopy*>(mesh.gpuCache.Get());
  const auto memory = device.Memory();
  if (copy && copy->device.lock() == memory && copy->revision == mesh.Revision()) return copy;
  auto fresh = ComPtr<MeshGpuCopy>::Attach(new MeshGpuCopy());
  fresh->device = memory;
  fresh->revision = mesh.Revision();
  fresh->indices32 = mesh.Has32BitIndices();
  fresh->vertices = device.CreateBuffer(false);
  fresh->indices = device.CreateBuffer(true);
  fresh->vertices->Upload(mesh.VertexData().data(), mesh.VertexData().size());
  if (!mesh.AttributeTable().empty()) {
    fresh->indices->Upload(mesh.IndexData().data(), mesh.IndexData().size());
  } else {
    // Faces in order of attribute id (stable), so each subset is one range.
    const auto& attributes = mesh.Attributes();
    std::vector<DWORD> order(attributes.size());
    for (DWORD i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](DWORD a, DWORD b) { return attributes[a] < attributes[b]; });
    const size_t size = fresh->indices32 ? 4 : 2;
    const uint8_t* src = mesh.IndexData().data();
    std::vector<uint8_t> grouped(order.size() * 3 * size);
    for (size_t i = 0; i < order.size(); ++i) {
      std::copy_n(src + size_t(order[i]) * 3 * size, 3 * size, grouped.data() + i * 3 * size);
      if (fresh->ranges.empty() || fresh->ranges.back().attribId != attributes[order[i]]) {
        fresh->ranges.push_back({attributes[order[i]], DWORD(i * 3), 0});
      }
      ++fresh->ranges.back().faces;
    }
    fresh->indices->Upload(grouped.data(), grouped.size());
    fresh->grouped = true;
  }
  mesh.gpuCache = fresh;
  return fresh.Get();
}

}  // namespace

HRESULT Mesh::DrawSubset(DWORD attribId) {
  DeviceBackend* device = Backend(OwnerDevice());
  if (!device) return D3DERR_INVALIDCALL;
  const VertexLayout layout = DrawLayout(GetFVF(), Layout());
  if (layout.stride == 0) return D3DERR_INVALIDCALL;
  return HrGuard([&]() -> HRESULT {
    MeshGpuCopy* copy = Upload(*this, *device);
    if (copy->grouped) {
      for (const auto& r : copy->ranges) {
        if (r.attribId == attribId) {
          return device->DrawIndexed(layout, copy->vertices.Get(), copy->indices.Get(), copy->indices32, r.firstIndex,
                                     r.faces);
        }
      }
      return D3D_OK;  // no face carries this id: nothing to draw
    }
    for (const auto& r : AttributeTable()) {
      if (r.AttribId == attribId && r.FaceCount > 0) {
        return device->DrawIndexed(layout, copy->vertices.Get(), copy->indices.Get(), copy->indices32,
                                   r.FaceStart * 3, r.FaceCount);
      }
    }
    return D3D_OK;
  });
}

}  // namespace platform::gfx
