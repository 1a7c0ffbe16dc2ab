// The short reason a document or package could not be loaded or saved, in the
// user's words, as every load and save failure message gives it.
#pragma once

#include <string>

#include "platform/core/hresult.h"

namespace scene_model {

// One sentence for `hr` ("Access is denied."); "Error 0x........." for codes
// without a sentence of their own.
std::u16string FailureReason(HRESULT hr);

}  // namespace scene_model
