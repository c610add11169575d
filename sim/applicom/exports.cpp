// The card-library calls, as the library exports them.
#include "applicom.h"
#include "stand_in.h"

using applicomsim::FunctionId;
using applicomsim::StandIn;

extern "C" {

// Each export forwards its pointer arguments unchanged to the object StandIn::Instance() returns
// and hands back that call's int result; extern "C" keeps the exported names unmangled.
int APPLICOM_CALL initbus(uint16_t* status) { return StandIn::Instance().Initbus(status); }

int APPLICOM_CALL exitbus(uint16_t* status) { return StandIn::Instance().Exitbus(status); }

int APPLICOM_CALL watchdog(uint16_t* channel, uint16_t* buffer, uint16_t* status) {
    return StandIn::Instance().Watchdog(channel, buffer, status);
}

int APPLICOM_CALL readident(uint16_t* channel, uint16_t* equipment, uint16_t* buffer,
                            uint16_t* status) {
    return StandIn::Instance().Readident(channel, equipment, buffer, status);
}

// Expands to one transfer export with the shared six-pointer signature; the FunctionId argument
// alone tells Transfer which table row, and so which area, layout and direction, applies.
#define APPLICOM_TRANSFER(name, id)                                                             \
    int APPLICOM_CALL name(uint16_t* channel, uint16_t* equipment, uint16_t* count,             \
                           uint32_t* address, uint16_t* buffer, uint16_t* status) {             \
        return StandIn::Instance().Transfer(FunctionId::id, channel, equipment, count, address, \
                                            buffer, status);                                    \
    }

// Reads exist for all eleven areas, plus packed-byte and BCD forms; writes reach only bit, qbit,
// byte, qbyte, word, qword, dword and fword, so no export writes an ibit, ibyte or iword area.
APPLICOM_TRANSFER(readpackbit, Readpackbit)
APPLICOM_TRANSFER(readpackibit, Readpackibit)
APPLICOM_TRANSFER(readpackqbit, Readpackqbit)
APPLICOM_TRANSFER(readpackbyte, Readpackbyte)
APPLICOM_TRANSFER(readpackibyte, Readpackibyte)
APPLICOM_TRANSFER(readpackqbyte, Readpackqbyte)
APPLICOM_TRANSFER(readbyte, Readbyte)
APPLICOM_TRANSFER(readibyte, Readibyte)
APPLICOM_TRANSFER(readqbyte, Readqbyte)
APPLICOM_TRANSFER(readword, Readword)
APPLICOM_TRANSFER(readiword, Readiword)
APPLICOM_TRANSFER(readqword, Readqword)
APPLICOM_TRANSFER(readwordbcd, Readwordbcd)
APPLICOM_TRANSFER(readdword, Readdword)
APPLICOM_TRANSFER(readfword, Readfword)
APPLICOM_TRANSFER(writepackbit, Writepackbit)
APPLICOM_TRANSFER(writepackqbit, Writepackqbit)
APPLICOM_TRANSFER(writepackbyte, Writepackbyte)
APPLICOM_TRANSFER(writepackqbyte, Writepackqbyte)
APPLICOM_TRANSFER(writebyte, Writebyte)
APPLICOM_TRANSFER(writeqbyte, Writeqbyte)
APPLICOM_TRANSFER(writeword, Writeword)
APPLICOM_TRANSFER(writeqword, Writeqword)
APPLICOM_TRANSFER(writewordbcd, Writewordbcd)
APPLICOM_TRANSFER(writedword, Writedword)
APPLICOM_TRANSFER(writefword, Writefword)

}  // extern "C"
