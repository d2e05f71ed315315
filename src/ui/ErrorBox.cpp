#include "ui/ErrorBox.h"

#include "common/Errors.h"
#include "common/Prompts.h"

namespace traxel {

void AppException(Prompts& prompts, const std::exception& error) {
    prompts.message(errorBoxText(error), errorBoxCaption(error), MessageIcon::Error,
                    MessageButtons::Ok);
}

void runHandler(Prompts& prompts, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        AppException(prompts, error);
    }
}

} // namespace traxel
