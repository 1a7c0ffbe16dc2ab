// File New's template chooser in the studio: the dialog runs its downloads on
// the main frame's background jobs and the frame hands their reports to the
// open dialog; a download that ends after the dialog closed is still finished.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "studio/document/studio_document.h"
#include "studio/document/templates/template_folders.h"

namespace nsTolvar {
class ProductInfo;
}

namespace studio::shell {

class MainFrame;

// Plays a local template in a window: the template is copied over the preview
// document, which the player opens. Nothing happens when the copy fails.
void PreviewTemplate(const nsTolvar::ProductInfo& info, const std::string& templatePath);
// The options library's hint of that number.
void ShowStudioHint(uint32_t hintId);

// Shows the chooser over the frame, with the templates of `folders`: the new
// document's template or blank background, or nothing when cancelled.
std::optional<studio::document::NewDocumentRequest> ChooseNewDocumentTemplate(MainFrame& frame, const nsTolvar::ProductInfo& info,
                                                            const studio::document::templates::TemplateFolders& folders);

}  // namespace studio::shell
