/*
 * Registers the configuration options and turns --configure-script into the environment variable
 * and the configure flag before a run. On Windows only --configure exists, and PrepareConfigure
 * always succeeds.
 */
#include "configure_options.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace hostcli {

void AddConfigureOptions(CLI::App& app, ConfigureOptions& o) {
#if defined(_WIN32)
    app.add_flag("--configure", o.configure,
                 "send Configure after creating: the driver's property sheet");
#else
    app.add_flag("--configure", o.configure,
                 "send Configure after creating: the driver's pages as a text form on the "
                 "terminal (or from --configure-script)");
    app.add_option("--configure-script", o.script,
                   "configure unattended: the text form's commands from this file (implies "
                   "--configure; sets TERVOLAN_CONFIGURE_SCRIPT)");
#endif
}

bool PrepareConfigure(ConfigureOptions& o) {
#if defined(_WIN32)
    (void)o;
    return true;
#else
    if (o.script.empty()) return true;
    // Opening a stream only tests that the file can be read; the stream closes at once.
    if (!std::ifstream(o.script)) {
        std::cerr << "tervolan-host: --configure-script " << o.script << ": cannot be read\n";
        return false;
    }
    std::error_code error;
    // If std::filesystem::absolute fails, the path is exported as given. The overwrite flag 1
    // replaces any value already in the environment.
    const std::filesystem::path full = std::filesystem::absolute(o.script, error);
    setenv("TERVOLAN_CONFIGURE_SCRIPT", (error ? o.script : full.string()).c_str(), 1);
    // A script therefore implies --configure even when the flag was not given.
    o.configure = true;
    return true;
#endif
}

std::string ConfigureHelp() {
#if defined(_WIN32)
    return "";
#else
    // The text starts with a newline so that it begins on its own line after the help that comes
    // before it.
    return R"(
The configuration form (--configure, --configure-script), one command a line:
  show | page N | set ID TEXT | type ID TEXT (through the field's filter) |
  select ID LINE | double ID LINE | click ID | help ID | wait MS (timers run) |
  ok | cancel
  A dialog that a page opens takes the same commands (but page); there ok and
  cancel are its OK button and Escape.
  Lines from 0; blank lines and lines starting with # are skipped. A script
  line that cannot be carried out cancels the sheet (Configure -> -1); a
  script that ends without ok cancels it (0). Questions are answered as
  --answer says (TERVOLAN_MESSAGE_ANSWER, default no).
)";
#endif
}

}  // namespace hostcli
