/* The part of Oracle's documented OCI C interface that Qt's OCI driver (QOCI)
 * uses, declared from the OCI reference for our stand-in client library
 * (libclntsh.so, oci.dll). Nothing more: a call QOCI does not make is absent.
 * Handles and descriptors are opaque; the values of the constants are the
 * documented ones where the reference gives them. */
#ifndef R101_STANDIN_OCI_H
#define R101_STANDIN_OCI_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
/* Code that merely includes this header gets the import form, so the linker resolves the calls
   against oci.dll. */
#define OCI_STANDIN_API __declspec(dllimport)
#ifdef R101_OCI_STANDIN_BUILD
#undef OCI_STANDIN_API
/* The library's own build defines R101_OCI_STANDIN_BUILD before including this header. The name is
   undefined first because a macro may not be redefined with a different body. */
#define OCI_STANDIN_API __declspec(dllexport)
#endif
#else
/* Keeps the functions exported from libclntsh.so even when the library is compiled with hidden
   visibility as the default. */
#define OCI_STANDIN_API __attribute__((visibility("default")))
#endif

/* Scalar types. */
typedef unsigned char ub1;
/* Spelled with signed because the sign of a plain char depends on the platform, and time zone
   offsets come back through this type. */
typedef signed char sb1;
typedef unsigned short ub2;
typedef signed short sb2;
/* An int is 32 bits on both 64-bit Windows and 64-bit Linux, while long is not. The width matters
   because many calls write through ub4 pointers. */
typedef unsigned int ub4;
typedef signed int sb4;
typedef unsigned long long ub8;
typedef signed long long sb8;
typedef int sword;
typedef unsigned int uword;
typedef void dvoid;
typedef unsigned char text;
typedef unsigned char OraText;
/* Two bytes, the size of one UTF-16 code unit, which fits data bound with OCI_UTF16ID. */
typedef ub2 utext;

#define SB4MAXVAL 2147483647

/* Handles and descriptors. */
typedef struct OCIEnv OCIEnv;
/* Each handle has its own incomplete struct, so the compiler rejects a wrong handle in a typed
   parameter. Parameters of type void* lose that check and rely on the type code passed beside
   them. */
typedef struct OCIError OCIError;
typedef struct OCISvcCtx OCISvcCtx;
typedef struct OCIStmt OCIStmt;
typedef struct OCIBind OCIBind;
typedef struct OCIDefine OCIDefine;
typedef struct OCIServer OCIServer;
typedef struct OCISession OCISession;
typedef struct OCITrans OCITrans;
typedef struct OCIParam OCIParam;
typedef struct OCISnapshot OCISnapshot;
typedef struct OCILobLocator OCILobLocator;
typedef struct OCIRowid OCIRowid;
typedef struct OCIDateTime OCIDateTime;

/* Oracle NUMBER in its external form. */
#define OCI_NUMBER_SIZE 22
/* Holds bytes alone, so its size is exactly 22 with no padding and an array of them can serve as a
   buffer of SQLT_VNU values. */
typedef struct OCINumber {
    ub1 OCINumberPart[OCI_NUMBER_SIZE];
} OCINumber;

typedef sb4 (*OCICallbackLobRead)(void* ctxp, const void* bufp, ub4 len, ub1 piece);

/* Return codes. */
#define OCI_SUCCESS 0
/* Success is not simply a non-negative result: this code, OCI_NEED_DATA and OCI_NO_DATA are all
   positive, and only the two failure codes are below zero. */
#define OCI_SUCCESS_WITH_INFO 1
#define OCI_NO_DATA 100
#define OCI_ERROR (-1)
#define OCI_INVALID_HANDLE (-2)
#define OCI_NEED_DATA 99

/* Modes. */
#define OCI_DEFAULT 0x00000000
#define OCI_THREADED 0x00000001
#define OCI_OBJECT 0x00000002
#define OCI_UTF16 0x00004000
#define OCI_COMMIT_ON_SUCCESS 0x00000020
/* Same bit as OCI_OBJECT. The two don't collide because that one goes to OCIEnvCreate and this one
   to OCIDefineByPos. */
#define OCI_DYNAMIC_FETCH 0x00000002

/* Handle types. */
#define OCI_HTYPE_ENV 1
#define OCI_HTYPE_ERROR 2
#define OCI_HTYPE_SVCCTX 3
#define OCI_HTYPE_STMT 4
#define OCI_HTYPE_BIND 5
#define OCI_HTYPE_DEFINE 6
#define OCI_HTYPE_SERVER 8
#define OCI_HTYPE_SESSION 9
#define OCI_HTYPE_TRANS 10

/* Descriptor types. */
#define OCI_DTYPE_LOB 50
/* Descriptor codes lie apart from the handle codes, which lets OCIAttrGet and OCIAttrSet take
   either kind in one trghndltyp argument. */
#define OCI_DTYPE_PARAM 53
#define OCI_DTYPE_ROWID 54
#define OCI_DTYPE_TIMESTAMP_TZ 69

/* Attributes. */
#define OCI_ATTR_DATA_SIZE 1
#define OCI_ATTR_DATA_TYPE 2
#define OCI_ATTR_NAME 4
#define OCI_ATTR_PRECISION 5
#define OCI_ATTR_SCALE 6
#define OCI_ATTR_IS_NULL 7
/* Repeats the number of OCI_ATTR_SCALE, as OCI_ATTR_SESSION repeats that of OCI_ATTR_IS_NULL. An
   attribute number therefore has a meaning only together with the handle type: 6 is the server on
   a service context, but the scale on a column parameter. */
#define OCI_ATTR_SERVER 6
#define OCI_ATTR_SESSION 7
#define OCI_ATTR_TRANS 8
#define OCI_ATTR_ROW_COUNT 9
#define OCI_ATTR_PREFETCH_ROWS 11
#define OCI_ATTR_PREFETCH_MEMORY 13
#define OCI_ATTR_PARAM_COUNT 18
#define OCI_ATTR_ROWID 19
#define OCI_ATTR_USERNAME 22
#define OCI_ATTR_PASSWORD 23
#define OCI_ATTR_STMT_TYPE 24
#define OCI_ATTR_CHARSET_ID 31
#define OCI_ATTR_CHARSET_FORM 32
#define OCI_ATTR_CHAR_SIZE 286

/* Credentials, syntax, fetch orientation, transactions, numbers. */
#define OCI_CRED_RDBMS 1
#define OCI_CRED_EXT 2
#define OCI_NTV_SYNTAX 1
#define OCI_FETCH_NEXT 0x00000002
#define OCI_TRANS_READWRITE 0x00000000
#define OCI_NUMBER_UNSIGNED 0
#define OCI_NUMBER_SIGNED 2

/* Statement types (OCI_ATTR_STMT_TYPE). */
#define OCI_STMT_UNKNOWN 0
#define OCI_STMT_SELECT 1
#define OCI_STMT_UPDATE 2
#define OCI_STMT_DELETE 3
#define OCI_STMT_INSERT 4
#define OCI_STMT_CREATE 5
#define OCI_STMT_DROP 6
#define OCI_STMT_ALTER 7
#define OCI_STMT_BEGIN 8
#define OCI_STMT_DECLARE 9
#define OCI_STMT_CALL 10

/* Character sets and forms. */
#define OCI_UTF16ID 1000
/* Equal to OCI_UTF16ID, so a switch can't have a case for both names. */
#define OCI_UCS2ID 1000
#define SQLCS_IMPLICIT 1
#define SQLCS_NCHAR 2

/* External data types. */
#define SQLT_CHR 1
/* OracleColumns.cpp repeats this code and those for CHR, DAT, AFC and BLOB in an enum of its own,
   so the two lists must stay equal. */
#define SQLT_NUM 2
#define SQLT_INT 3
#define SQLT_FLT 4
#define SQLT_STR 5
#define SQLT_VNU 6
#define SQLT_LNG 8
#define SQLT_VCS 9
#define SQLT_RID 11
#define SQLT_DAT 12
#define SQLT_VBI 15
#define SQLT_BIN 23
#define SQLT_LBI 24
#define SQLT_UIN 68
#define SQLT_LVC 94
#define SQLT_LVB 95
#define SQLT_AFC 96
#define SQLT_AVC 97
#define SQLT_RDD 104
#define SQLT_NTY 108
#define SQLT_REF 110
#define SQLT_CLOB 112
#define SQLT_BLOB 113
#define SQLT_FILE 114
#define SQLT_VST 155
#define SQLT_ODT 156
#define SQLT_TIMESTAMP 187
#define SQLT_TIMESTAMP_TZ 188
#define SQLT_INTERVAL_YM 189
#define SQLT_INTERVAL_DS 190
#define SQLT_TIMESTAMP_LTZ 232

/* Environment, handles, descriptors, attributes, errors. */
OCI_STANDIN_API sword OCIEnvCreate(OCIEnv** envhpp, ub4 mode, void* ctxp, void* (*malocfp)(void*, size_t),
                                   void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*),
                                   size_t xtramem_sz, void** usrmempp);
OCI_STANDIN_API sword OCIHandleAlloc(const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz, void** usrmempp);
/* The type must be the one given to OCIHandleAlloc, since the void pointer doesn't tell what it
   points to. */
OCI_STANDIN_API sword OCIHandleFree(void* hndlp, ub4 type);
OCI_STANDIN_API sword OCIDescriptorAlloc(const void* parenth, void** descpp, ub4 type, size_t xtramem_sz,
                                         void** usrmempp);
OCI_STANDIN_API sword OCIDescriptorFree(void* descp, ub4 type);
/* The attribute decides how many bytes are written to attributep. A column's data size is a ub2
   but the parameter count is a ub4, so a variable that is too narrow would have its neighbours
   overwritten. */
OCI_STANDIN_API sword OCIAttrGet(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype,
                                 OCIError* errhp);
OCI_STANDIN_API sword OCIAttrSet(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype,
                                 OCIError* errhp);
/* Takes an error or an environment handle, told apart by type. Records count from 1, and
   OCI_NO_DATA ends a loop over them. */
OCI_STANDIN_API sword OCIErrorGet(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp,
                                  ub4 bufsiz, ub4 type);

/* Server and session. */
OCI_STANDIN_API sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len,
                                      ub4 mode);
OCI_STANDIN_API sword OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4 mode);
OCI_STANDIN_API sword OCIServerVersion(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz, ub1 hndltype);
/* The service context needs its server set through OCIAttrSet before this call, and the session
   needs its credentials when OCI_CRED_RDBMS is used. */
OCI_STANDIN_API sword OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode);
OCI_STANDIN_API sword OCISessionEnd(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode);

/* Statements. */
OCI_STANDIN_API sword OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt, ub4 stmt_len,
                                     ub4 language, ub4 mode);
/* For a query, iters may be 0: the statement then runs without fetching, leaving time to describe
   and define its columns. Other statements need at least 1. */
OCI_STANDIN_API sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4 rowoff,
                                     const OCISnapshot* snap_in, OCISnapshot* snap_out, ub4 mode);
OCI_STANDIN_API sword OCIStmtFetch(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation, ub4 mode);
/* Used when a fetch or execute returns OCI_NEED_DATA: this call tells which column or bind wants a
   piece, OCIStmtSetPieceInfo supplies the buffer, and the fetch or execute is then repeated. */
OCI_STANDIN_API sword OCIStmtGetPieceInfo(OCIStmt* stmtp, OCIError* errhp, void** hndlpp, ub4* typep, ub1* in_outp,
                                          ub4* iterp, ub4* idxp, ub1* piecep);
OCI_STANDIN_API sword OCIStmtSetPieceInfo(void* hndlp, ub4 type, OCIError* errhp, const void* bufp, ub4* alenp,
                                          ub1 piece, const void* indp, ub2* rcodep);
/* Positions count from 1 up to OCI_ATTR_PARAM_COUNT. The result is a descriptor of type
   OCI_DTYPE_PARAM, to be read with OCIAttrGet. */
OCI_STANDIN_API sword OCIParamGet(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos);

/* Binds and defines. */
OCI_STANDIN_API sword OCIBindByPos(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, ub4 position, void* valuep,
                                   sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len,
                                   ub4* curelep, ub4 mode);
/* Differs from OCIBindByPos in its wider lengths: alenp points to ub4, not ub2, so a length of
   70000 fits here but not there. An array made for one call must not be passed to the other. */
OCI_STANDIN_API sword OCIBindByPos2(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, ub4 position, void* valuep,
                                    sb8 value_sz, ub2 dty, void* indp, ub4* alenp, ub2* rcodep, ub4 maxarr_len,
                                    ub4* curelep, ub4 mode);
/* The skips are distances in bytes between consecutive elements. With a pvskip of 20, the fourth
   value starts at byte 60. */
OCI_STANDIN_API sword OCIBindArrayOfStruct(OCIBind* bindp, OCIError* errhp, ub4 pvskip, ub4 indskip, ub4 alskip,
                                           ub4 rcskip);
OCI_STANDIN_API sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp, ub4 position, void* valuep,
                                     sb4 value_sz, ub2 dty, void* indp, ub2* rlenp, ub2* rcodep, ub4 mode);

/* Transactions. */
OCI_STANDIN_API sword OCITransStart(OCISvcCtx* svchp, OCIError* errhp, uword timeout, ub4 flags);
OCI_STANDIN_API sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
OCI_STANDIN_API sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);

/* Date-times. */
OCI_STANDIN_API sword OCIDateTimeConstruct(void* hndl, OCIError* err, OCIDateTime* datetime, sb2 year, ub1 month,
                                           ub1 day, ub1 hour, ub1 min, ub1 sec, ub4 fsec, OraText* timezone,
                                           size_t timezone_length);
OCI_STANDIN_API sword OCIDateTimeGetDate(void* hndl, OCIError* err, const OCIDateTime* datetime, sb2* year, ub1* month,
                                         ub1* day);
/* The fraction is in nanoseconds, so 250 ms appears as 250000000. The largest value, 999999999,
   fits a ub4. */
OCI_STANDIN_API sword OCIDateTimeGetTime(void* hndl, OCIError* err, OCIDateTime* datetime, ub1* hour, ub1* min,
                                         ub1* sec, ub4* fsec);
/* Both parts are signed, so an offset of -03:30 is -3 and -30, or -210 minutes in total. */
OCI_STANDIN_API sword OCIDateTimeGetTimeZoneOffset(void* hndl, OCIError* err, const OCIDateTime* datetime, sb1* hr,
                                                   sb1* mm);

/* LOBs. */
OCI_STANDIN_API sword OCILobCharSetForm(OCIEnv* envhp, OCIError* errhp, const OCILobLocator* locp, ub1* csfrm);
OCI_STANDIN_API sword OCILobGetLength(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* lenp);
/* For character LOBs amtp counts characters on input while bufl counts bytes, so 100 UTF-16 code
   units need a 200-byte buffer. Offsets start at 1, and amtp is overwritten with the amount read. */
OCI_STANDIN_API sword OCILobRead(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amtp, ub4 offset,
                                 void* bufp, ub4 bufl, void* ctxp, OCICallbackLobRead cbfp, ub2 csid, ub1 csfrm);

/* Numbers. */
OCI_STANDIN_API sword OCINumberFromInt(OCIError* err, const void* inum, uword inum_length, uword inum_s_flag,
                                       OCINumber* number);
/* The length and the sign flag together describe the integer behind rsl, which must have room for
   rsl_length bytes. */
OCI_STANDIN_API sword OCINumberToInt(OCIError* err, const OCINumber* number, uword rsl_length, uword rsl_flag,
                                     void* rsl);

#ifdef __cplusplus
}
#endif

#endif
