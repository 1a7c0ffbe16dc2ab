// A small but complete document for round-trip, truncation and integrity tests:
// every record kind, every optional group, an embedded file in use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene_model/data_file.h"

inline const std::u16string kSampleEmbeddedName = u"sky.png";

inline void FillSampleDocument(scene_model::CdxDataFile& doc) {
  doc.author = u"Author";
  doc.title = u"Title";
  doc.subject = u"Subject";
  doc.comments = u"Comments";
  doc.copyright = u"(c) someone";
  doc.reservedText = u"reserved";
  doc.reservedNumber = 0x0102030405060708ull;
  doc.reservedMarker = 0xA1B2C3D4u;

  scene_model::EmbeddedDataEntry entry;
  entry.data = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
  entry.size = 7;
  entry.status = S_OK;
  doc.Embedded().Put(kSampleEmbeddedName, entry);

  scene_model::CdxDataTextureAlbum* pictures = nullptr;
  doc.AddTextureAlbum(&pictures, nullptr);
  const std::u16string albumName = u"Holiday";
  pictures->SetName(&albumName);
  pictures->AddPictureFile(u"/pictures/a.jpg");
  pictures->AddPictureUrl(u"http://example.com/b.png");
  scene_model::CdxDataTextureAlbum* second = nullptr;
  doc.AddTextureAlbum(&second, nullptr);
  second->AddPictureFolder(u"/pictures");

  scene_model::CdxDataTextAlbum* stories = nullptr;
  uint8_t storyId = 0;
  doc.AddTextAlbum(&stories, &storyId);
  stories->SetSecondText(u"second");
  scene_model::CdxDataText story;
  const std::u16string t = u"News", b = u"Body " + std::u16string(scene_model::kFieldMarkerPrefix) + u"CLOCK=%H>", f = u"";
  story.SetLines(&t, &b, &f);
  stories->AddText(story);
  stories->AddText(story);

  auto scene = std::make_unique<scene_model::CdxDataScene>();
  scene->ambientColour = 0xFF222222u;
  scene->startRedrawInterval = 40;
  scene->Reflections().SetMode(scene_model::CdxDataTextureCube::kModePictureFourWalls);
  auto light = std::make_unique<scene_model::CdxDataObject>();
  light->name = u"Light";
  scene->AddLight(std::move(light));

  auto shape = std::make_unique<scene_model::CdxDataObject>(uint32_t{0x10000000});
  shape->name = u"Cube";
  shape->values.objectFlags = 0x300028;
  shape->values.introEffects[0] = 0x0000000500000003ull;
  shape->MaterialForEdit(2).Picture().SetAlbumSource(0);
  shape->MaterialForEdit(4).Picture().AssignSource(scene_model::SourceKind::Embedded, scene_model::Guid{}, 0, kSampleEmbeddedName);
  shape->appearCondition = u"2030/1/1";
  shape->values.originOffset[1] = scene_model::ValueRange::Of(-2.0f, 3.0f);
  scene->AddObject(std::move(shape), true);

  const std::u16string words = u"Hello";
  auto text3d = std::make_unique<scene_model::CdxDataObject>(&words);
  text3d->mesh.font.Set(&words, 700, true, 12.0f);
  text3d->values.overlayAlbumId = storyId;
  text3d->fonts[1].Set(&words, 400, false, 9.0f);
  scene->AddObject(std::move(text3d), true);

  auto overlay = std::make_unique<scene_model::CdxDataObject>(uint32_t{0x10001001});
  overlay->SetOwnText(&story);
  overlay->values.backgroundChildId[0] = 1;
  overlay->mesh.subsetInfo.names = {u"Part A", u"Part B"};
  overlay->mesh.importFlags = 1;
  scene->AddObject(std::move(overlay), false);
  doc.AddFirstScene(std::move(scene));

  auto empty = std::make_unique<scene_model::CdxDataScene>();
  doc.SceneList().push_back(std::move(empty));
}

// The stored bytes of a document, written as a save writes them.
inline std::vector<uint8_t> DocumentBytes(scene_model::CdxDataFile& doc, uint16_t flags = 0) {
  scene_model::MemoryStream out;
  doc.ResetEmbeddedUseCounts();
  if (doc.Write(&out, flags, &doc.Embedded()) != S_OK) return {};
  return out.Bytes();
}
