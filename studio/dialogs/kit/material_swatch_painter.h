// The material swatch on wx: the ribbon's material combo and the material
// dialogs' lists paint a swatch plan (material_swatch.h) through this one painter.
#pragma once

#include <cstdint>

#include <wx/dc.h>
#include <wx/string.h>

namespace scene_model {
class CdxDataObject;
}  // namespace scene_model

namespace studio::dialogs {

// Paints a swatch plan and the label (vertically centred) into the DC.
void DrawMaterialSwatch(wxDC& dc, scene_model::CdxDataObject* object, const wxRect& rect, int64_t item, const wxString* label);

}  // namespace studio::dialogs
