/* Our stand-in for APPLICOM.dll, the card maker's library of Applicom
 * fieldbus cards: the card-library calls, and the control API through which
 * tests and tools script it and look inside it. See README.md for the memory
 * areas, the status codes and the scenario format.
 *
 * This header is for tests and tools. A driver declares the calls it uses
 * itself and never includes it.
 *
 * The card-library calls take every argument by address, write their status
 * through the last one (0 = success) and also return that status. On 32-bit
 * Windows they are __stdcall, exported undecorated; natively they are plain C
 * functions. The control API is plain C (cdecl) everywhere. */
#ifndef TERVOLAN_SIM_APPLICOM_H
#define TERVOLAN_SIM_APPLICOM_H

#include <stdint.h>

#if defined(_WIN32)
#define APPLICOM_CALL __stdcall
#else
#define APPLICOM_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes ------------------------------------------------------ */

enum {
    APPLICOM_STATUS_OK = 0,
    APPLICOM_STATUS_BAD_ARGUMENT = 2,    /* a null argument; area unknown to peek/poke */
    APPLICOM_STATUS_COUNT_TOO_LARGE = 3, /* more than APPLICOM_MAX_CALL_WORDS buffer words */
    APPLICOM_STATUS_ADDRESS_RANGE = 4,   /* address or address + count beyond the area */
    APPLICOM_STATUS_NOT_BCD = 8,         /* a word above 9999, or a buffer word that is not BCD */
    APPLICOM_STATUS_NO_CHANNEL = 32,     /* channel above 31, or a channel without a card */
    APPLICOM_STATUS_NO_ANSWER = 33,      /* equipment absent, above 255, or not answering */
    APPLICOM_STATUS_REFUSED = 35,        /* the equipment refused the request */
    APPLICOM_STATUS_NOT_OPEN = 40,       /* no successful initbus is open */
    APPLICOM_STATUS_DRIVER_NOT_LOADED = 45,
    APPLICOM_STATUS_NO_CARD = 47,
    APPLICOM_STATUS_BAD_SCENARIO = 99 /* the scenario file could not be used */
};

enum {
    APPLICOM_CHANNELS = 32,
    APPLICOM_EQUIPMENTS = 256,
    APPLICOM_MAX_CALL_WORDS = 1024, /* buffer words one call may move */
    APPLICOM_IDENT_WORDS = 16       /* words readident writes */
};

/* ---- The card-library calls -------------------------------------------- */

int APPLICOM_CALL initbus(uint16_t* status);
int APPLICOM_CALL exitbus(uint16_t* status);
int APPLICOM_CALL watchdog(uint16_t* channel, uint16_t* buffer, uint16_t* status);
int APPLICOM_CALL readident(uint16_t* channel, uint16_t* equipment, uint16_t* buffer,
                            uint16_t* status);

#define APPLICOM_TRANSFER_ARGUMENTS                                                               \
    uint16_t *channel, uint16_t *equipment, uint16_t *count, uint32_t *address, uint16_t *buffer, \
        uint16_t *status

int APPLICOM_CALL readpackbit(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readpackibit(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readpackqbit(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readpackbyte(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readpackibyte(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readpackqbyte(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readbyte(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readibyte(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readqbyte(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readword(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readiword(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readqword(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readwordbcd(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readdword(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL readfword(APPLICOM_TRANSFER_ARGUMENTS);

int APPLICOM_CALL writepackbit(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL writepackqbit(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL writepackbyte(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL writepackqbyte(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL writebyte(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL writeqbyte(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL writeword(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL writeqword(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL writewordbcd(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL writedword(APPLICOM_TRANSFER_ARGUMENTS);
int APPLICOM_CALL writefword(APPLICOM_TRANSFER_ARGUMENTS);

/* Pointer types, for callers that resolve the calls by name. */
typedef int(APPLICOM_CALL* ApplicomBusFn)(uint16_t* status);
typedef int(APPLICOM_CALL* ApplicomWatchdogFn)(uint16_t* channel, uint16_t* buffer,
                                               uint16_t* status);
typedef int(APPLICOM_CALL* ApplicomIdentFn)(uint16_t* channel, uint16_t* equipment,
                                            uint16_t* buffer, uint16_t* status);
typedef int(APPLICOM_CALL* ApplicomTransferFn)(APPLICOM_TRANSFER_ARGUMENTS);

/* ---- Control API --------------------------------------------------------- */

/* Back to the state of a fresh load, without the scenario file: every channel
 * a memory channel, every equipment present with zeroed memory, initbus and
 * exitbus answering 0, no rules, logging off, every counter 0. */
void applicom_sim_reset(void);
/* applicom_sim_reset, then the scenario file named by
 * TERVOLAN_APPLICOM_SCENARIO when it is set (what a fresh load does).
 * 0, or the status initbus will answer because the file was unusable. */
int applicom_sim_reset_from_environment(void);

/* Adds the statements of a scenario text (format in README.md) to the
 * current state. All or nothing: 0 when applied, else the number of the
 * first faulty line (nothing applied; applicom_sim_last_error says why). */
int applicom_sim_configure(const char* text);
/* The same for a file; -1 when the file cannot be read. */
int applicom_sim_configure_file(const char* path);
const char* applicom_sim_last_error(void);

/* Memory of the memory back-end. area: "bit", "ibit", "qbit" (items are
 * uint8_t, 0 or 1), "byte", "ibyte", "qbyte" (uint8_t), "word", "iword",
 * "qword" (uint16_t), "dword" (uint32_t), "fword" (float). Works on every
 * channel 0 to 31 and equipment 0 to 255 whatever the scenario says of them.
 * Answers 0, or APPLICOM_STATUS_BAD_ARGUMENT, _NO_CHANNEL, _NO_ANSWER,
 * _ADDRESS_RANGE, with nothing copied. */
int applicom_sim_poke(uint16_t channel, uint16_t equipment, const char* area, uint32_t address,
                      uint32_t count, const void* items);
int applicom_sim_peek(uint16_t channel, uint16_t equipment, const char* area, uint32_t address,
                      uint32_t count, void* items);

/* The call log: off until enabled (scenario "log on" or here); keeps the last
 * APPLICOM_SIM_LOG_CAPACITY calls. */
enum { APPLICOM_SIM_LOG_CAPACITY = 4096, APPLICOM_SIM_LOG_DATA_WORDS = 4 };

typedef struct ApplicomSimCall {
    char function[16];      /* "readword", "initbus", ... */
    uint32_t sequence;      /* 1 for the first call after a reset, logged or not */
    uint16_t channel;       /* as passed; 0 when the call has none */
    uint16_t equipment;     /* as passed; 0 when the call has none */
    uint16_t count;         /* as passed */
    uint16_t countReturned; /* as found in the count argument on return */
    uint32_t address;       /* as passed */
    uint16_t dataWords;     /* how many of data[] hold buffer words */
    /* The first buffer words: those sent (writes, watchdog) or those handed
     * back (reads, readident; none when the call failed). */
    uint16_t data[APPLICOM_SIM_LOG_DATA_WORDS];
    uint16_t status; /* the status returned */
} ApplicomSimCall;

void applicom_sim_set_logging(int on);
uint32_t applicom_sim_log_size(void);
/* Entry index (0 = the oldest kept): 1 when copied, 0 when there is none. */
int applicom_sim_log_entry(uint32_t index, ApplicomSimCall* entry);
void applicom_sim_clear_log(void);

/* Calls of the named function since the reset, logged or not; NULL: all. */
uint32_t applicom_sim_call_count(const char* function);

/* watchdog calls that reached a present channel, and the first buffer word of
 * the latest. */
uint32_t applicom_sim_watchdog_count(uint16_t channel, uint16_t* lastWord);

typedef struct ApplicomSimBus {
    uint32_t initCalls;
    uint32_t initSucceeded;
    uint32_t exitCalls;
    uint32_t exitSucceeded;
    uint32_t exitWhileClosed; /* exitbus with no initbus open */
    uint32_t openDepth;       /* successful initbus not yet closed */
} ApplicomSimBus;

void applicom_sim_bus(ApplicomSimBus* bus);
/* 1 when every successful initbus was closed and no exitbus came unopened. */
int applicom_sim_bus_balanced(void);

#ifdef __cplusplus
}
#endif

#endif /* TERVOLAN_SIM_APPLICOM_H */
