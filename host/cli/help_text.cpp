/*
 * Builds the texts that tervolan-host adds to its help. The environment text differs between
 * Windows and native builds. The exit-status text is the same for both, and the plug-in list comes
 * from refhost::Plugins().
 */
#include "help_text.h"

#include "refhost/driver_plugin.h"

namespace hostcli {

std::string EnvironmentHelp() {
#if defined(_WIN32)
    return R"(Environment:
  TERVOLAN_COM_DIR         not used on Windows: COMn are the system's ports
  TERVOLAN_INI_DIR         not used on Windows: an INI file named without a folder
                           (TERVOLAN.INI) is looked up in the Windows folder
  TERVOLAN_MESSAGE_ANSWER  not used on Windows: message boxes are real; --answer
                           answers them automatically
  TERVOLAN_APPLICOM_SCENARIO
                           scenario file of the APPLICOM.dll stand-in (corvane)
)";
#else
    return R"(Environment:
  TERVOLAN_COM_DIR         folder of the links com1..com9 that stand for COM1..COM9
                           (default: COMn is /dev/ttyS<n-1>)
  TERVOLAN_INI_DIR         folder of INI files named without a folder, such as
                           TERVOLAN.INI (default: /etc/tervolan)
  TERVOLAN_MESSAGE_ANSWER  the answer, yes or no, to a driver's question when no
                           terminal can ask it (default: no; --answer sets it)
  TERVOLAN_CONFIGURE_SCRIPT
                           the commands of a driver's configuration form, when
                           there is no terminal to type them (--configure-script
                           sets it)
  TERVOLAN_APPLICOM_LIBRARY
                           the card library corvane loads (default:
                           libapplicom.so on the loader's path)
  TERVOLAN_APPLICOM_SCENARIO
                           scenario file of the card library stand-in
)";
#endif
}

std::string ExitStatusHelp() {
    // These codes match RunHost's returns: 0 when the summary is ok, 2 when it has faults, 1
    // otherwise, 3 when the library does not load, and 105 for a bad argument.
    return R"(Exit status:
  0  every command made and succeeded, no driver fault (an end on Ctrl-C or
     SIGTERM included)
  1  a command failed or was refused
  2  the driver faulted: a write outside what it may write, a bit or service
     call out of range
  3  the driver library could not be loaded
  105 and CLI11's codes: bad arguments
)";
}

// Joins the plug-in names with ", " in the order Plugins() gives them, and gives "none" when no
// plug-in is registered.
std::string PluginNames() {
    std::string names;
    for (const refhost::DriverPlugin* plugin : refhost::Plugins()) {
        if (!names.empty()) names += ", ";
        names += plugin->Name();
    }
    return names.empty() ? "none" : names;
}

}  // namespace hostcli
