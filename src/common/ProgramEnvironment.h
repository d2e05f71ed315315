#pragma once

#include <QString>

namespace traxel {

// The version this program was built as, "2.0.3.9".
QString programVersionNumber();

// A program started without HOME (cron, a service) takes the home folder from the
// password database, as a login would set it, so that its files are where the user's
// session finds them. False when HOME is missing and the user has no home there either.
bool settleHomeFolder();

} // namespace traxel
