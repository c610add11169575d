// A card library that has only initbus, exitbus and readword (which fills the
// words asked for with 0x4242): for the driver's handling of absent functions.
#include <cstdint>

extern "C" {

__attribute__((visibility("default"))) int initbus(uint16_t* status) {
    *status = 0;
    return 0;
}

__attribute__((visibility("default"))) int exitbus(uint16_t* status) {
    *status = 0;
    return 0;
}

__attribute__((visibility("default"))) int readword(uint16_t*, uint16_t*, uint16_t* count,
                                                    uint32_t*, uint16_t* buffer, uint16_t* status) {
    for (uint16_t i = 0; i < *count && i < 1024; ++i) buffer[i] = 0x4242;
    *status = 0;
    return 0;
}

}  // extern "C"
