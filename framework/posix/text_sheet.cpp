// The sheet natively: the text form on the terminal, or the script named by
// TERVOLAN_CONFIGURE_SCRIPT (the reference host's --configure-script sets
// it); with neither, the sheet cannot open.
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "framework/sheet/sheet.h"
#include "framework/sheet/text_form.h"
#include "platform/console.h"

namespace framework::sheet {

int32_t RunSheet(WindowHandle, const SheetDefinition& sheet, uint32_t instanceNumber) {
    const char* script = std::getenv("TERVOLAN_CONFIGURE_SCRIPT");
    if (script != nullptr && script[0] != '\0') {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "configure: cannot read the script " << script << "\n";
            return -1;
        }
        TextForm form(sheet, instanceNumber, std::cerr);
        return form.Run(in, false);
    }
    if (!platform::InputIsTerminal()) return -1;
    TextForm form(sheet, instanceNumber, std::cout);
    return form.Run(std::cin, true);
}

}  // namespace framework::sheet
