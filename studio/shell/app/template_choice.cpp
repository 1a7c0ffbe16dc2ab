/*
 * Runs File New's template chooser over the main frame and turns its answer into a new document
 * request. The dialog's downloads run on the frame's background jobs. While the dialog is modal,
 * the frame's templateJobReport hook hands each report to the dialog. Once it closes, the hook is
 * swapped for one that finishes jobs without a chooser.
 */
#include "studio/shell/app/template_choice.h"

#include "foundation/product_info.h"
#include "platform/core/text.h"
#include "studio/dialogs/new_document/template_jobs.h"
#include "studio/document/jobs/background_jobs.h"
#include "studio/shell/app/main_frame.h"

using namespace studio::document;

namespace studio::shell {

namespace {

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

}  // namespace

std::optional<NewDocumentRequest> ChooseNewDocumentTemplate(MainFrame& frame, const nsTolvar::ProductInfo& info,
                                                            const studio::document::templates::TemplateFolders& folders) {
  studio::dialogs::ScheduledTemplateJobs jobs(frame.BackgroundJobs());
  studio::dialogs::TemplateChooserHooks hooks;
  hooks.showHint = [](uint32_t hint) { ShowStudioHint(hint); };
  hooks.preview = [&info](const std::string& path) { PreviewTemplate(info, path); };
  // The dialog gets the server address converted to UTF-8, the local jobs scheduler, and the hint
  // and preview hooks.
  auto* dialog = new studio::dialogs::CdlgFileNewTemplate(&frame, info, folders, Utf8(ServerAddress(info)), jobs, hooks);

  // While the dialog is open its own downloads' reports go to it.
  frame.templateJobReport = [&](const JobReport& report) {
    if (!jobs.Deliver(report, *dialog))
      studio::dialogs::FinishTemplateJobWithoutChooser(info, folders, report, frame.templateCatalogues);
  };
  const int answer = dialog->ShowModal();
  // This must be reassigned before jobs and dialog are destroyed, because the earlier hook holds
  // references to both. The new hook captures folders by value so that it stays valid after this
  // function returns.
  frame.templateJobReport = [&info, &frame, folders](const JobReport& report) {
    studio::dialogs::FinishTemplateJobWithoutChooser(info, folders, report, frame.templateCatalogues);
  };
  std::optional<NewDocumentRequest> request;
  if (answer == wxID_OK) {
    request.emplace();
    // An empty path leaves templatePath unset, so the request is for a blank document. The
    // background colour is copied either way.
    if (!dialog->m_strTemplatePath.empty()) request->templatePath = dialog->m_strTemplatePath;
    request->backgroundColorref = dialog->m_crBackground;
  }
  dialog->Destroy();
  return request;
}

}  // namespace studio::shell
