/* The wire between the stand-in Oracle client library (C) and its server
 * program (C++): one request and one answer per round trip, each framed as a
 * 4-byte length, then a 1-byte tag and the payload. Numbers are in the
 * machine's own order (both ends run on one machine); text travels as
 * UTF-16, the form the OCI caller gives it in (OCI_UTF16 environments). */
#ifndef R101_STANDIN_PROTOCOL_H
#define R101_STANDIN_PROTOCOL_H

enum StandinRequest {
    STANDIN_ATTACH = 1,  /* utf16 connect string */
    STANDIN_LOGON = 2,   /* utf16 user, utf16 password, u32 credentials, utf8 session time zone */
    STANDIN_VERSION = 3, /* - */
    /* u32 closed-cursor count, u32 ids (piggybacked closes); u32 cursor; u8 has-text [utf16 text];
       u32 statement type; u32 commit-on-success; u32 prefetch rows; u32 prefetch memory;
       u32 bind count, binds: u16 sqlt type, u8 charset form, value */
    STANDIN_EXECUTE = 4,
    STANDIN_FETCH = 5,      /* u32 cursor, u32 rows wanted, u32 prefetch memory */
    STANDIN_LOB_LENGTH = 6, /* u32 lob */
    STANDIN_LOB_READ = 7,   /* u32 lob, u32 offset (1-based), u32 amount */
    STANDIN_COMMIT = 8,
    STANDIN_ROLLBACK = 9,
    STANDIN_LOGOFF = 10
};

/* A value: u8 kind, then its payload. */
enum StandinValueKind {
    STANDIN_NULL = 0,
    STANDIN_TEXT = 1,     /* u32 bytes, UTF-16 */
    STANDIN_DOUBLE = 2,   /* f64 */
    STANDIN_INTEGER = 3,  /* i64 */
    STANDIN_DATETIME = 4, /* i16 year, u8 month, day, hour, minute, second, u32 nanoseconds,
                             u8 has-zone, i16 zone offset in minutes */
    STANDIN_BYTES = 5,    /* u32 bytes */
    STANDIN_NUMBER = 6,   /* u32 bytes, the decimal as ASCII text */
    STANDIN_LOB = 7       /* u32 lob id, u32 length */
};

/* Answers: u8 status. 0: done, then the call's payload; 1: failed, then i32 Oracle
   code and utf16 message. EXECUTE's payload: u32 rows processed, u32 column count,
   columns (utf16 name, u16 sqlt type, u16 data size, u16 char size, i16 precision,
   i8 scale, u8 nullable), then a row batch: u32 rows, u8 end reached, each row's values.
   FETCH: a row batch. LOB_LENGTH: u32. LOB_READ: u32 bytes. VERSION: utf16 text. */
#define STANDIN_DONE 0
#define STANDIN_FAILED 1

#endif
