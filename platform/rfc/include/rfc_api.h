/* The RFC library interface as the driver uses it: connections to an SAP
 * R/3 system, remote function calls with parameter and table lists, the
 * last-error record, and internal tables of fixed-length lines.
 *
 * Plain C, usable from C and C++. On Windows every function uses the stdcall
 * convention and the library is librfc32.dll; elsewhere it is librfc32.so.
 * Records use the compiler's natural layout (32-bit pointers and ints in the
 * Windows build). */
#ifndef R3_RFC_API_H
#define R3_RFC_API_H

#ifdef _WIN32
#define RFC_CALLCONV __stdcall
#else
#define RFC_CALLCONV
#endif

#if defined(RFC_BUILDING_LIBRARY) && !defined(_WIN32)
#define RFC_EXPORT __attribute__((visibility("default")))
#else
#define RFC_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An open link to a system; 0 means none. */
typedef unsigned int RFC_HANDLE;
#define RFC_HANDLE_NULL 0u

/* An internal table; null means none. */
typedef struct RfcInternalTable* ITAB_H;
#define ITAB_NULL ((ITAB_H)0)

/* Return codes of the connection and call functions. */
typedef enum {
  RFC_OK = 0,              /* success */
  RFC_FAILURE = 1,         /* the link failed or the handle is not an open link */
  RFC_EXCEPTION = 2,       /* the function module raised an exception; its name is handed back */
  RFC_SYS_EXCEPTION = 3    /* the system failed the call (short dump, unknown module); see RfcLastError */
} RFC_RC;

/* Connection options for an R/3 application server. */
typedef struct {
  char* hostname;        /* application server; null when not given */
  int sysnr;             /* system number, 0 to 99 */
  char* gateway_host;    /* null: the application server's own gateway */
  char* gateway_service; /* null: the service that belongs to sysnr */
} RFC_CONNOPT_R3;

/* What RfcOpen takes. All texts are NUL-terminated. */
typedef struct {
  char* destination;        /* system name */
  int mode;                 /* 0: R/3 connection described by connopt */
  void* connopt;            /* for mode 0: an RFC_CONNOPT_R3 */
  char* client;             /* logon client, 3 digits */
  char* user;               /* logon user */
  char* password;           /* logon password; the library never keeps or shows it */
  char* language;           /* logon language, 1 character */
  int trace;                /* 0: no trace */
} RFC_OPTIONS;

/* The last error of the calling process, as RfcLastError hands it out. */
typedef struct {
  char key[33];       /* short error key, for example "RFC_ERROR_LOGON_FAILURE" */
  char status[128];   /* state of the link when it happened */
  char message[256];  /* a sentence for a person */
  char intstat[256];  /* internal status */
} RFC_ERROR_INFO;

/* Data types of parameters and tables. */
enum {
  RFC_TYPE_CHAR = 0,  /* character field, blank padded */
  RFC_TYPE_DATE = 1,
  RFC_TYPE_BCD = 2,
  RFC_TYPE_TIME = 3,
  RFC_TYPE_BYTE = 4,
  RFC_TYPE_NUM = 6,
  RFC_TYPE_FLOAT = 7,
  RFC_TYPE_INT = 8
};

/* One scalar parameter of a call; a list ends with an entry whose name is null. */
typedef struct {
  const char* name;
  unsigned int nlen;  /* length of name */
  unsigned int type;  /* RFC_TYPE_... */
  unsigned int leng;  /* length of the value at addr */
  void* addr;         /* the value */
} RFC_PARAMETER;

/* One table parameter of a call; a list ends with an entry whose name is null. */
typedef struct {
  const char* name;
  unsigned int nlen;   /* length of name */
  unsigned int type;   /* RFC_TYPE_... of the line */
  unsigned int leng;   /* line length; 0 means the table's own */
  ITAB_H ithandle;     /* the table sent and, on return, filled */
  int itmode;          /* 0: passed by reference */
  int newitab;         /* set by the library when it created the table */
} RFC_TABLE;

/* Connections and calls. */
RFC_EXPORT RFC_HANDLE RFC_CALLCONV RfcOpen(RFC_OPTIONS* options);
RFC_EXPORT void RFC_CALLCONV RfcClose(RFC_HANDLE handle);
RFC_EXPORT RFC_RC RFC_CALLCONV RfcCallReceive(RFC_HANDLE handle, const char* function,
                                              RFC_PARAMETER* exporting, RFC_PARAMETER* importing,
                                              RFC_TABLE* tables, char** exception);
RFC_EXPORT RFC_RC RFC_CALLCONV RfcCall(RFC_HANDLE handle, const char* function,
                                       RFC_PARAMETER* exporting, RFC_TABLE* tables);
RFC_EXPORT RFC_RC RFC_CALLCONV RfcReceive(RFC_HANDLE handle, RFC_PARAMETER* importing,
                                          RFC_TABLE* tables, char** exception);
/* Fills info with the last error; returns 0 when there was one, 1 when none. */
RFC_EXPORT int RFC_CALLCONV RfcLastError(RFC_ERROR_INFO* info);

/* Internal tables. ItCreate: occurs and memo are hints, pass 0. */
RFC_EXPORT ITAB_H RFC_CALLCONV ItCreate(const char* name, unsigned int leng, unsigned int occurs,
                                        unsigned int memo);
/* Appends a line of the table's length, filled with blanks; null on failure. */
RFC_EXPORT void* RFC_CALLCONV ItAppLine(ITAB_H table);
/* The line with number line, counted from 1; null when there is no such line. */
RFC_EXPORT void* RFC_CALLCONV ItGetLine(ITAB_H table, unsigned int line);
/* Number of lines; 0 for an unknown table. */
RFC_EXPORT unsigned int RFC_CALLCONV ItFill(ITAB_H table);
/* Line length; 0 for an unknown table. */
RFC_EXPORT unsigned int RFC_CALLCONV ItLeng(ITAB_H table);
/* Removes every line; the table stays. 0 on success, 1 for an unknown table. */
RFC_EXPORT int RFC_CALLCONV ItFree(ITAB_H table);
/* Frees the table; the handle is dead afterwards. 0 on success, 1 for an unknown table. */
RFC_EXPORT int RFC_CALLCONV ItDelete(ITAB_H table);

#ifdef __cplusplus
}
#endif

#endif /* R3_RFC_API_H */
