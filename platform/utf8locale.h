#pragma once

namespace tlm {

// A process started without a UTF-8 locale (LANG unset, "C" or "POSIX", as
// under cron or a bare `env -i`) gets the UTF-8 form of its locale's
// character type, the one Qt would switch to, before Qt looks: Qt from 6.5 on
// would otherwise print four lines about it on standard error, and our
// programs print only their own messages. Call before the application object.
void useUtf8Locale();

} // namespace tlm
