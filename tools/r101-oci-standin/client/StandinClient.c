/* The stand-in Oracle client library: the OCI calls Qt's OCI driver makes,
 * each call that would cross the network sent as one request to our server
 * program (r101-oci-standin-server), which this library starts as a child
 * at server attach, connected through a socket pair. Everything else
 * (handles, binds, defines, the rows prefetched, conversions into the
 * caller's buffers) stays here, as in Oracle's own client. */
#define _GNU_SOURCE
#define R101_OCI_STANDIN_BUILD
#include "oci.h"

#include "../StandinProtocol.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Handed to posix_spawn in startServer, so the server program inherits this process's environment
   variables. */
extern char** environ;

/* ---- Handles --------------------------------------------------------- */

struct OCIEnv {
    ub4 mode;
};

/* Holds one error at a time: a later failure overwrites it and a successful call leaves it as it
   was. OCIErrorGet therefore makes sense just after a call that reported a problem. */
struct OCIError {
    sb4 code;
    ub2 message[512]; /* UTF-16, NUL-terminated */
};

/* One connection, which is also one child process. Statements keep a plain pointer to this struct,
   and closeCursor writes through it, so a statement has to be freed or re-prepared before the
   server handle it ran on is freed. */
struct OCIServer {
    /* Our end of the socket pair, or -1 when there is no line. This is the field calls test before
       they send, so whatever closes the descriptor must also set it to -1, as dropLine does. */
    int fd;
    pid_t pid;
    int lost; /* the line dropped: every further call is ORA-03114 */
    /* The last cursor number given out. The client picks the numbers itself by counting up, so a
       new statement needs no round trip to get one, and the first is 1 because 0 means "no
       cursor". */
    ub4 nextCursor;
    ub4* closedCursors; /* sent with the next execution, as Oracle's client does */
    ub4 closedCount, closedCapacity;
};

/* Owns copies of the credentials, made by OCIAttrSet. The sizes are in bytes, not UTF-16 units,
   and leave out the terminator that copyText adds. */
struct OCISession {
    ub2* user;
    ub4 userBytes;
    ub2* password;
    ub4 passwordBytes;
};

struct OCITrans {
    int unused;
};

/* Ties together handles that the caller allocated separately. It borrows the three pointers:
   freeing the service context leaves the server, session and transaction handles alone, and each
   has to be freed on its own. */
struct OCISvcCtx {
    OCIServer* server;
    OCISession* session;
    OCITrans* trans;
};

/* Records where the caller's variable lives, not its contents. The value is read by putBoundValue
   during OCIStmtExecute, so the caller's buffer and indicator must stay valid until then and can
   be refilled between executions. */
struct OCIBind {
    ub4 position;
    /* Usually the value itself. For SQLT_TIMESTAMP_TZ it is the address of a descriptor pointer,
       so putBoundValue dereferences once more. */
    void* value;
    sb8 size;
    ub2 type;
    sb2* indicator;
    ub1 form;
};

/* The output counterpart of a bind: storeValue writes through these pointers on every fetched row,
   so the buffers must outlive the fetching. The size is in bytes, also for UTF-16 text. */
struct OCIDefine {
    ub4 position;
    void* value;
    sb4 size;
    ub2 type;
    sb2* indicator;
    ub2* length;
};

/* One result column as described by the server's answer to an execution. These live in the
   statement's column array, and OCIParamGet hands out pointers into it. */
struct OCIParam {
    ub2* name;
    ub4 nameBytes;
    ub2 type, dataSize, charSize;
    sb2 precision;
    sb1 scale;
    ub1 nullable;
};

/* A reference to a LOB kept on the server. The id is what OCILobRead and OCILobGetLength send
   back, and the handle is unusable until a fetch has filled it in and set the valid flag. */
struct OCILobLocator {
    ub4 id;
    ub4 length;
    int valid;
};

struct OCIRowid {
    int unused;
};

struct OCIDateTime {
    sb2 year;
    ub1 month, day, hour, minute, second;
    ub4 nanoseconds;
    /* The offset from UTC in minutes, negative to the west: -05:30 is -330. */
    sb2 zoneMinutes;
};

/* A growable byte buffer: the request being written, the answer being read. */
typedef struct Buffer {
    unsigned char* data;
    /* Writing appends at size, while reading advances read, with read <= size throughout. Because
       of that, size - read is the number of unread bytes and cannot wrap around. */
    size_t size, capacity, read;
    /* A sticky failure mark. After a write it means memory ran out, after a read it means the data
       was shorter than expected. Callers can thus chain many puts or gets and test once at the
       end. */
    int overrun;
} Buffer;

/* Binds and defines are arrays of pointers to separately allocated structs. The caller keeps the
   OCIBind and OCIDefine pointers, and these must not move when an array grows. */
struct OCIStmt {
    ub2* text;
    ub4 textBytes;
    ub4 type;
    ub4 cursor; /* 0: none yet on the server */
    OCIServer* server; /* where the cursor lives */
    /* Nonzero once the server holds the text for this cursor. Later executions then send the
       cursor number without the text. closeCursor resets it together with the cursor, since the
       two belong together. */
    int textSent;
    ub4 prefetchRows, prefetchMemory;
    OCIBind** binds;
    ub4 bindCount;
    OCIDefine** defines;
    ub4 defineCount;
    OCIParam* columns;
    ub4 columnCount;
    ub4 rowCount;
    Buffer rows; /* the batch received, read row by row */
    ub4 rowsLeft;
    int end;
};

/* ---- Buffers ---------------------------------------------------------- */

static int reserve(Buffer* b, size_t more)
{
    if (b->size + more <= b->capacity)
        return 1;
    size_t capacity = b->capacity ? b->capacity : 256;
    while (capacity < b->size + more)
        capacity *= 2;
    unsigned char* data = realloc(b->data, capacity);
    if (!data)
        return 0;
    b->data = data;
    b->capacity = capacity;
    return 1;
}

/* Appends bytes, or marks the buffer as failed and appends nothing. The failure surfaces in
   roundTrip, which refuses to send a request with the mark set, so a request with a hole in it
   does not reach the server. */
static void put(Buffer* b, const void* data, size_t size)
{
    if (!reserve(b, size)) {
        b->overrun = 1;
        return;
    }
    /* An empty block may come with a NULL pointer, such as an absent user name or connect string,
       and memcpy must not be given NULL even for zero bytes. */
    if (size)
        memcpy(b->data + b->size, data, size);
    b->size += size;
}

/* These writers copy values in the machine's own byte order, without padding. That works because
   both ends run on the same host, and it means the width written must equal the width the other
   side reads. */
static void putU8(Buffer* b, ub1 v) { put(b, &v, 1); }
static void putU16(Buffer* b, ub2 v) { put(b, &v, 2); }
static void putI16(Buffer* b, sb2 v) { put(b, &v, 2); }
static void putU32(Buffer* b, ub4 v) { put(b, &v, 4); }
static void putI64(Buffer* b, sb8 v) { put(b, &v, 8); }
static void putF64(Buffer* b, double v) { put(b, &v, 8); }
static void putBlock(Buffer* b, const void* data, ub4 size)
{
    putU32(b, size);
    put(b, data, size);
}

/* Takes the next bytes, or zeroes the output and sets the sticky mark. The zeroing gives the typed
   getters below a defined result of 0 after a short read, and once the mark is set later reads
   fail too, even if they would fit. */
static int get(Buffer* b, void* out, size_t size)
{
    if (b->overrun || b->size - b->read < size) {
        b->overrun = 1;
        memset(out, 0, size);
        return 0;
    }
    memcpy(out, b->data + b->read, size);
    b->read += size;
    return 1;
}

static ub1 getU8(Buffer* b) { ub1 v; get(b, &v, 1); return v; }
static ub2 getU16(Buffer* b) { ub2 v; get(b, &v, 2); return v; }
static sb2 getI16(Buffer* b) { sb2 v; get(b, &v, 2); return v; }
static ub4 getU32(Buffer* b) { ub4 v; get(b, &v, 4); return v; }
static sb4 getI32(Buffer* b) { sb4 v; get(b, &v, 4); return v; }

/* A block's bytes, pointing into the buffer; NULL when cut short. */
static const unsigned char* getBlock(Buffer* b, ub4* size)
{
    *size = getU32(b);
    /* The length is compared with what is left rather than added to the read position, so a huge
       length cannot overflow the test. */
    if (b->overrun || b->size - b->read < *size) {
        b->overrun = 1;
        *size = 0;
        return NULL;
    }
    /* No copy is made: the pointer is valid as long as the buffer is neither grown nor freed, and
       it need not be aligned for anything wider than a byte. */
    const unsigned char* data = b->data + b->read;
    b->read += *size;
    return data;
}

/* Empties the buffer but keeps its memory for the next message. */
static void clearBuffer(Buffer* b)
{
    b->size = b->read = 0;
    b->overrun = 0;
}

static void freeBuffer(Buffer* b)
{
    /* Zeroing the whole struct afterwards returns it to the state of a fresh Buffer, so it can be
       filled or freed again. */
    free(b->data);
    memset(b, 0, sizeof *b);
}

/* ---- Errors ----------------------------------------------------------- */

static void setErrorUtf16(OCIError* err, sb4 code, const ub2* text, size_t units)
{
    if (!err)
        return;
    err->code = code;
    /* The message array has 512 units, so at most 511 are copied and the last stays free for the
       terminator. */
    if (units > sizeof err->message / 2 - 1)
        units = sizeof err->message / 2 - 1;
    memcpy(err->message, text, units * 2);
    err->message[units] = 0;
}

/* Widens a plain ASCII message to UTF-16 by giving each character one unit, then stores it through
   setErrorUtf16, so messages made here and messages from the server look alike to OCIErrorGet. */
static void setError(OCIError* err, sb4 code, const char* message)
{
    ub2 text[512];
    size_t n = 0;
    for (; message[n] && n < 511; ++n)
        text[n] = (unsigned char)message[n];
    setErrorUtf16(err, code, text, n);
}

static sword fail(OCIError* err, sb4 code, const char* message)
{
    setError(err, code, message);
    return OCI_ERROR;
}

/* ---- The line to the server -------------------------------------------- */

static int writeAll(int fd, const void* data, size_t size)
{
    const char* p = data;
    while (size) {
        /* A stream socket may accept just part of the data, hence the loop. MSG_NOSIGNAL turns a
           write to a dead child into an error return instead of a SIGPIPE, which would by default
           end the host program. */
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        p += n;
        size -= (size_t)n;
    }
    return 1;
}

static int readAll(int fd, void* data, size_t size)
{
    char* p = data;
    while (size) {
        ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        /* Zero means the other side closed the line. That counts as failure here, because a
           message was still expected. */
        if (n <= 0)
            return 0;
        p += n;
        size -= (size_t)n;
    }
    return 1;
}

/* Closes the line and collects the child. It can be called repeatedly: fd becomes -1 and pid
   becomes 0, so a second call finds nothing to do. That matters in OCIServerAttach, where
   roundTrip may already have dropped the line. */
static void dropLine(OCIServer* server)
{
    /* Closing comes before waiting because the child learns from end-of-file that the client is
       gone. Waiting first, with the line still open, could block forever. */
    if (server->fd >= 0)
        close(server->fd);
    server->fd = -1;
    server->lost = 1;
    if (server->pid > 0) {
        int status;
        /* Collects the exit status so that no zombie process is left behind. This blocks until the
           child has exited, and a signal arriving meanwhile just restarts the wait. */
        while (waitpid(server->pid, &status, 0) < 0 && errno == EINTR) {
        }
        server->pid = 0;
    }
}

/* One round trip: `request` (its first byte the tag, framing added here) out,
 * the answer into `answer`. OCI_SUCCESS, or OCI_ERROR with the server's error
 * or the lost line in `err`. */
static sword roundTrip(OCIServer* server, OCIError* err, Buffer* request, Buffer* answer)
{
    if (!server || server->fd < 0)
        return fail(err, 3114, "ORA-03114: not connected to ORACLE");
    if (request->overrun)
        return fail(err, 4030, "ORA-04030: out of process memory");
    /* Framing is a 4-byte length followed by that many bytes, in both directions. The variable is
       reused for the length of the answer. */
    ub4 length = (ub4)request->size;
    clearBuffer(answer);
    /* The steps run strictly in this order, and the answer's length is checked against 1 GiB
       before memory is reserved for it. A failure at any step leaves the stream at an unknown
       position, where the next length could no longer be found, so the line is dropped rather than
       reused. */
    if (!writeAll(server->fd, &length, 4) || !writeAll(server->fd, request->data, request->size)
        || !readAll(server->fd, &length, 4) || length > (1u << 30) || !reserve(answer, length)
        || !readAll(server->fd, answer->data, length)) {
        dropLine(server);
        return fail(err, 3113, "ORA-03113: end-of-file on communication channel");
    }
    answer->size = length;
    /* The first byte tells success from failure. On success the read position is left just after
       it, and the caller goes on reading the call's own results from there. */
    if (getU8(answer) == STANDIN_DONE)
        return OCI_SUCCESS;
    sb4 code = getI32(answer);
    ub4 bytes = 0;
    const unsigned char* text = getBlock(answer, &bytes);
    ub2 message[511];
    /* Block lengths are in bytes while the message is in UTF-16 units: a 60-byte block is 30
       units. Longer texts are cut to 511 units. */
    size_t units = bytes / 2 < 511 ? bytes / 2 : 511;
    if (text)
        memcpy(message, text, units * 2);
    setErrorUtf16(err, code, message, text ? units : 0);
    /* The server itself reported a broken connection, so our end is closed too and later calls get
       ORA-03114 without trying to send. */
    if (code == 3113)
        dropLine(server);
    return OCI_ERROR;
}

/* The server program: R101_OCI_STANDIN_SERVER, else beside this library. */
static int serverProgram(char* path, size_t size)
{
    const char* given = getenv("R101_OCI_STANDIN_SERVER");
    if (given && *given) {
        snprintf(path, size, "%s", given);
        return 1;
    }
    Dl_info info;
    /* Looking up the address of one of our own functions yields the path this library was loaded
       from. */
    if (!dladdr((void*)&OCIServerAttach, &info) || !info.dli_fname)
        return 0;
    const char* slash = strrchr(info.dli_fname, '/');
    /* The length of the folder part without its slash: for "/opt/x/lib.so" it is 6, giving
       "/opt/x/r101-oci-standin-server". Without a slash, the one character "." is used, meaning
       the current directory. */
    int folder = slash ? (int)(slash - info.dli_fname) : 1;
    snprintf(path, size, "%.*s/r101-oci-standin-server", folder, slash ? info.dli_fname : ".");
    return 1;
}

static int startServer(OCIServer* server)
{
    char program[PATH_MAX];
    if (!serverProgram(program, sizeof program) || access(program, X_OK) != 0)
        return 0;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    /* The child must not inherit our end. If it held a copy, it would not see end-of-file when
       this process closes the line, and the wait in dropLine would not finish. The other end is
       left inheritable on purpose, as its number is passed on the command line. */
    fcntl(pair[0], F_SETFD, FD_CLOEXEC);
    char fd[16];
    snprintf(fd, sizeof fd, "%d", pair[1]);
    char* argv[] = {program, (char*)"--fd", fd, NULL};
    pid_t pid;
    int spawned = posix_spawn(&pid, program, NULL, NULL, argv, environ) == 0;
    /* The parent lets go of the child's end whether or not the spawn worked. Were it kept open
       here, the death of the child would not show up as end-of-file in readAll. */
    close(pair[1]);
    if (!spawned) {
        close(pair[0]);
        return 0;
    }
    server->fd = pair[0];
    server->pid = pid;
    server->lost = 0;
    return 1;
}

/* ---- Environment, handles, descriptors --------------------------------- */

sword OCIEnvCreate(OCIEnv** envhpp, ub4 mode, void* ctxp, void* (*malocfp)(void*, size_t),
                   void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*), size_t xtramem_sz,
                   void** usrmempp)
{
    (void)ctxp, (void)malocfp, (void)ralocfp, (void)mfreefp, (void)xtramem_sz, (void)usrmempp;
    if (!envhpp)
        return OCI_INVALID_HANDLE;
    *envhpp = calloc(1, sizeof(OCIEnv));
    if (!*envhpp)
        return OCI_ERROR;
    (*envhpp)->mode = mode;
    return OCI_SUCCESS;
}

/* Handles start zeroed, which the rest of the code relies on: NULL pointers, zero counts and
   cursor 0 all mean "nothing yet". */
sword OCIHandleAlloc(const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz, void** usrmempp)
{
    (void)xtramem_sz, (void)usrmempp;
    if (!parenth || !hndlpp)
        return OCI_INVALID_HANDLE;
    size_t size = 0;
    switch (type) {
    case OCI_HTYPE_ERROR: size = sizeof(OCIError); break;
    case OCI_HTYPE_SVCCTX: size = sizeof(OCISvcCtx); break;
    case OCI_HTYPE_STMT: size = sizeof(OCIStmt); break;
    case OCI_HTYPE_SERVER: size = sizeof(OCIServer); break;
    case OCI_HTYPE_SESSION: size = sizeof(OCISession); break;
    case OCI_HTYPE_TRANS: size = sizeof(OCITrans); break;
    default: return OCI_INVALID_HANDLE;
    }
    *hndlpp = calloc(1, size);
    if (!*hndlpp)
        return OCI_ERROR;
    /* Zero is a valid descriptor number, so a zeroed server handle would look connected, and
       freeing it would close descriptor 0. */
    if (type == OCI_HTYPE_SERVER)
        ((OCIServer*)*hndlpp)->fd = -1;
    if (type == OCI_HTYPE_STMT)
        ((OCIStmt*)*hndlpp)->prefetchRows = 1; /* Oracle's default */
    return OCI_SUCCESS;
}

/* Sends nothing itself. The number is queued on the server handle and travels with the next
   OCIStmtExecute, which saves a round trip for each statement closed. If the line is already gone,
   the number is simply forgotten, since the cursors went with the child. */
static void closeCursor(OCIStmt* stmt)
{
    OCIServer* server = stmt->server;
    if (stmt->cursor && server && server->fd >= 0) {
        if (server->closedCount == server->closedCapacity) {
            ub4 capacity = server->closedCapacity ? server->closedCapacity * 2 : 16;
            ub4* ids = realloc(server->closedCursors, capacity * sizeof(ub4));
            if (!ids)
                return;
            server->closedCursors = ids;
            server->closedCapacity = capacity;
        }
        server->closedCursors[server->closedCount++] = stmt->cursor;
    }
    stmt->cursor = 0;
    stmt->textSent = 0;
}

/* Drops the column descriptions and the unread rows. Pointers handed out by OCIParamGet, and
   column names obtained through OCIAttrGet, are invalid after this. */
static void forgetResult(OCIStmt* stmt)
{
    for (ub4 i = 0; i < stmt->columnCount; ++i)
        free(stmt->columns[i].name);
    free(stmt->columns);
    stmt->columns = NULL;
    stmt->columnCount = 0;
    freeBuffer(&stmt->rows);
    stmt->rowsLeft = 0;
    /* Marks the result as exhausted, so a fetch before the next execution returns OCI_NO_DATA
       instead of asking the server. */
    stmt->end = 1;
}

/* The cursor is queued for closing first, while the statement still knows its number and server.
   The bind and define structs are freed here, so the caller must not free them, but the caller's
   own buffers behind them are left alone. */
static void freeStatement(OCIStmt* stmt)
{
    closeCursor(stmt);
    forgetResult(stmt);
    for (ub4 i = 0; i < stmt->bindCount; ++i)
        free(stmt->binds[i]);
    free(stmt->binds);
    for (ub4 i = 0; i < stmt->defineCount; ++i)
        free(stmt->defines[i]);
    free(stmt->defines);
    free(stmt->text);
    free(stmt);
}

sword OCIHandleFree(void* hndlp, ub4 type)
{
    if (!hndlp)
        return OCI_INVALID_HANDLE;
    switch (type) {
    case OCI_HTYPE_STMT:
        freeStatement(hndlp);
        return OCI_SUCCESS;
    case OCI_HTYPE_SERVER: {
        OCIServer* server = hndlp;
        /* Also ends the child if the caller did not detach first, so freeing a server handle can
           block until that process has exited. */
        dropLine(server);
        free(server->closedCursors);
        free(server);
        return OCI_SUCCESS;
    }
    case OCI_HTYPE_SESSION: {
        OCISession* session = hndlp;
        if (session->password)
            memset(session->password, 0, session->passwordBytes);
        free(session->user);
        free(session->password);
        free(session);
        return OCI_SUCCESS;
    }
    case OCI_HTYPE_ENV:
    case OCI_HTYPE_ERROR:
    case OCI_HTYPE_SVCCTX:
    case OCI_HTYPE_TRANS:
        free(hndlp);
        return OCI_SUCCESS;
    default:
        return OCI_INVALID_HANDLE;
    }
}

sword OCIDescriptorAlloc(const void* parenth, void** descpp, ub4 type, size_t xtramem_sz, void** usrmempp)
{
    (void)xtramem_sz, (void)usrmempp;
    if (!parenth || !descpp)
        return OCI_INVALID_HANDLE;
    size_t size = 0;
    switch (type) {
    case OCI_DTYPE_LOB: size = sizeof(OCILobLocator); break;
    case OCI_DTYPE_ROWID: size = sizeof(OCIRowid); break;
    case OCI_DTYPE_TIMESTAMP_TZ: size = sizeof(OCIDateTime); break;
    default: return OCI_INVALID_HANDLE;
    }
    *descpp = calloc(1, size);
    return *descpp ? OCI_SUCCESS : OCI_ERROR;
}

/* Locators, rowids and date-times are single allocations with nothing hanging off them, so one
   free serves whatever the type. */
sword OCIDescriptorFree(void* descp, ub4 type)
{
    (void)type;
    if (!descp)
        return OCI_INVALID_HANDLE;
    free(descp);
    return OCI_SUCCESS;
}

/* ---- Attributes --------------------------------------------------------- */

static ub2* copyText(const void* text, ub4 bytes)
{
    ub2* copy = malloc(bytes + 2);
    if (!copy)
        return NULL;
    if (bytes)
        memcpy(copy, text, bytes);
    copy[bytes / 2] = 0;
    return copy;
}

/* Unknown combinations of handle and attribute leave the switch by break and end in ORA-24315 at
   the bottom. A new attribute therefore has to return success from its own branch. */
sword OCIAttrSet(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype, OCIError* errhp)
{
    if (!trgthndlp)
        return OCI_INVALID_HANDLE;
    switch (trghndltyp) {
    case OCI_HTYPE_SVCCTX: {
        OCISvcCtx* svc = trgthndlp;
        if (attrtype == OCI_ATTR_SERVER)
            svc->server = attributep;
        else if (attrtype == OCI_ATTR_SESSION)
            svc->session = attributep;
        else if (attrtype == OCI_ATTR_TRANS)
            svc->trans = attributep;
        else
            break;
        return OCI_SUCCESS;
    }
    case OCI_HTYPE_SESSION: {
        OCISession* session = trgthndlp;
        /* Copied before the attribute is known. On success the copy becomes the session's property
           and replaces the old one; for an unknown attribute it is freed again. */
        ub2* text = copyText(attributep, size);
        if (!text)
            return fail(errhp, 4030, "ORA-04030: out of process memory");
        if (attrtype == OCI_ATTR_USERNAME) {
            free(session->user);
            session->user = text;
            session->userBytes = size;
        } else if (attrtype == OCI_ATTR_PASSWORD) {
            free(session->password);
            session->password = text;
            session->passwordBytes = size;
        } else {
            free(text);
            break;
        }
        return OCI_SUCCESS;
    }
    case OCI_HTYPE_STMT: {
        OCIStmt* stmt = trgthndlp;
        if (attrtype == OCI_ATTR_PREFETCH_ROWS)
            stmt->prefetchRows = *(ub4*)attributep;
        else if (attrtype == OCI_ATTR_PREFETCH_MEMORY)
            stmt->prefetchMemory = *(ub4*)attributep;
        else
            break;
        return OCI_SUCCESS;
    }
    case OCI_HTYPE_BIND:
        if (attrtype == OCI_ATTR_CHARSET_FORM)
            ((OCIBind*)trgthndlp)->form = *(ub1*)attributep;
        else if (attrtype != OCI_ATTR_CHARSET_ID)
            break;
        return OCI_SUCCESS;
    case OCI_HTYPE_DEFINE:
        if (attrtype != OCI_ATTR_CHARSET_FORM && attrtype != OCI_ATTR_CHARSET_ID)
            break;
        return OCI_SUCCESS;
    default:
        break;
    }
    return fail(errhp, 24315, "ORA-24315: illegal attribute type");
}

/* Each result is written with the exact width of its attribute, which the caller's variable must
   match. Writing a 4-byte value where the caller supplied 2 bytes would overwrite whatever lies
   next to it. */
sword OCIAttrGet(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype, OCIError* errhp)
{
    if (!trgthndlp)
        return OCI_INVALID_HANDLE;
    if (trghndltyp == OCI_HTYPE_STMT) {
        const OCIStmt* stmt = trgthndlp;
        switch (attrtype) {
        case OCI_ATTR_STMT_TYPE: *(ub2*)attributep = (ub2)stmt->type; return OCI_SUCCESS;
        case OCI_ATTR_PARAM_COUNT: *(ub4*)attributep = stmt->columnCount; return OCI_SUCCESS;
        case OCI_ATTR_ROW_COUNT: *(ub4*)attributep = stmt->rowCount; return OCI_SUCCESS;
        default: break;
        }
    } else if (trghndltyp == OCI_DTYPE_PARAM) {
        const OCIParam* param = trgthndlp;
        switch (attrtype) {
        case OCI_ATTR_DATA_TYPE: *(ub2*)attributep = param->type; return OCI_SUCCESS;
        case OCI_ATTR_DATA_SIZE: *(ub2*)attributep = param->dataSize; return OCI_SUCCESS;
        case OCI_ATTR_CHAR_SIZE: *(ub2*)attributep = param->charSize; return OCI_SUCCESS;
        case OCI_ATTR_PRECISION: *(sb2*)attributep = param->precision; return OCI_SUCCESS;
        case OCI_ATTR_SCALE: *(sb1*)attributep = param->scale; return OCI_SUCCESS;
        case OCI_ATTR_IS_NULL: *(ub1*)attributep = param->nullable; return OCI_SUCCESS;
        /* Returns a pointer to the name inside the column description, with its length in bytes.
           The caller must not free it, and it lasts until the statement is executed again,
           re-prepared or freed. */
        case OCI_ATTR_NAME:
            *(ub2**)attributep = param->name;
            if (sizep)
                *sizep = param->nameBytes;
            return OCI_SUCCESS;
        default: break;
        }
    }
    return fail(errhp, 24315, "ORA-24315: illegal attribute type");
}

sword OCIErrorGet(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp, ub4 bufsiz, ub4 type)
{
    (void)sqlstate;
    if (!hndlp || type != OCI_HTYPE_ERROR)
        return OCI_INVALID_HANDLE;
    const OCIError* err = hndlp;
    /* One record is kept per handle, so any number other than 1 yields code 0, an empty text and
       OCI_NO_DATA. A caller that loops over records until there are no more thus stops after the
       first. */
    if (errcodep)
        *errcodep = recordno == 1 ? err->code : 0;
    if (bufp && bufsiz >= 2) {
        size_t units = 0;
        while (recordno == 1 && err->message[units])
            ++units;
        /* The buffer size is in bytes. A buffer of 20 bytes holds 10 units, so at most 9 are
           copied and the last two bytes become the terminator. */
        if (units > bufsiz / 2 - 1)
            units = bufsiz / 2 - 1;
        memcpy(bufp, err->message, units * 2);
        bufp[units * 2] = bufp[units * 2 + 1] = 0;
    }
    return recordno == 1 && err->code ? OCI_SUCCESS : OCI_NO_DATA;
}

/* ---- Server and session -------------------------------------------------- */

sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len, ub4 mode)
{
    (void)mode;
    if (!srvhp)
        return OCI_INVALID_HANDLE;
    const char* database = getenv("R101_OCI_STANDIN_DATABASE");
    /* The variable has to be set and not empty before a child is started. Its content is not
       looked at here; the child finds it in the inherited environment. */
    if (!database || !*database)
        return fail(errhp, 12154, "ORA-12154: TNS:could not resolve the connect identifier specified");
    if (!startServer(srvhp))
        return fail(errhp, 12541, "ORA-12541: TNS:no listener");
    Buffer request = {0}, answer = {0};
    putU8(&request, STANDIN_ATTACH);
    putBlock(&request, dblink, dblink_len > 0 ? (ub4)dblink_len : 0);
    sword r = roundTrip(srvhp, errhp, &request, &answer);
    freeBuffer(&request);
    freeBuffer(&answer);
    /* If the attach request was refused, the child is still running and the line still open, so
       both are ended here and the handle returns to its unconnected state. */
    if (r != OCI_SUCCESS)
        dropLine(srvhp);
    return r;
}

sword OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4 mode)
{
    (void)errhp, (void)mode;
    if (!srvhp)
        return OCI_INVALID_HANDLE;
    dropLine(srvhp);
    return OCI_SUCCESS;
}

/* The session's time zone as Oracle's client gives it: ORA_SDTZ, else the
 * operating system's offset from UTC at log-on. */
static void sessionTimeZone(char* zone, size_t size)
{
    const char* given = getenv("ORA_SDTZ");
    /* The value "OS_TZ" asks for the operating system's zone, so it is treated like an unset
       variable. */
    if (given && *given && strcmp(given, "OS_TZ") != 0) {
        snprintf(zone, size, "%s", given);
        return;
    }
    time_t now = time(NULL);
    struct tm local;
    localtime_r(&now, &local);
    /* The offset is turned from seconds into minutes, and its sign is printed apart from the
       digits. With -12600 seconds this gives -210 minutes and the text "-03:30". For -30 minutes
       the hours are 0, and without the separate sign the minus would be lost. */
    long offset = local.tm_gmtoff / 60;
    snprintf(zone, size, "%c%02ld:%02ld", offset < 0 ? '-' : '+', labs(offset) / 60, labs(offset) % 60);
}

sword OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode)
{
    (void)mode;
    if (!svchp || !usrhp)
        return OCI_INVALID_HANDLE;
    char zone[128];
    sessionTimeZone(zone, sizeof zone);
    Buffer request = {0}, answer = {0};
    /* The fields go out as user, password, credential type and time zone. Missing credentials
       become empty blocks rather than being left out, so that the later fields keep their place. */
    putU8(&request, STANDIN_LOGON);
    putBlock(&request, usrhp->user, usrhp->user ? usrhp->userBytes : 0);
    putBlock(&request, usrhp->password, usrhp->password ? usrhp->passwordBytes : 0);
    putU32(&request, credt);
    putBlock(&request, zone, (ub4)strlen(zone));
    sword r = roundTrip(svchp->server, errhp, &request, &answer);
    if (request.data)
        memset(request.data, 0, request.size);
    freeBuffer(&request);
    freeBuffer(&answer);
    return r;
}

sword OCISessionEnd(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode)
{
    (void)usrhp, (void)mode;
    if (!svchp)
        return OCI_INVALID_HANDLE;
    Buffer request = {0}, answer = {0};
    putU8(&request, STANDIN_LOGOFF);
    sword r = roundTrip(svchp->server, errhp, &request, &answer);
    freeBuffer(&request);
    freeBuffer(&answer);
    return r;
}

sword OCIServerVersion(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz, ub1 hndltype)
{
    if (!hndlp || hndltype != OCI_HTYPE_SVCCTX)
        return OCI_INVALID_HANDLE;
    Buffer request = {0}, answer = {0};
    putU8(&request, STANDIN_VERSION);
    sword r = roundTrip(((OCISvcCtx*)hndlp)->server, errhp, &request, &answer);
    if (r == OCI_SUCCESS && bufp && bufsz >= 2) {
        ub4 bytes = 0;
        const unsigned char* text = getBlock(&answer, &bytes);
        if (bytes > bufsz - 2)
            bytes = (bufsz - 2) & ~1u;
        if (text)
            memcpy(bufp, text, bytes);
        bufp[bytes] = bufp[bytes + 1] = 0;
    }
    freeBuffer(&request);
    freeBuffer(&answer);
    return r;
}

/* ---- Statements ----------------------------------------------------------- */

static int isWordUnit(ub2 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

/* The statement's type from its first word, as the client library finds it. */
static ub4 statementType(const ub2* text, ub4 units)
{
    ub4 i = 0;
    for (;;) {
        while (i < units && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '('))
            ++i;
        if (i + 1 < units && text[i] == '-' && text[i + 1] == '-') {
            while (i < units && text[i] != '\n')
                ++i;
            continue;
        }
        if (i + 1 < units && text[i] == '/' && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < units && !(text[i] == '*' && text[i + 1] == '/'))
                ++i;
            /* Steps over the closing mark. For an unterminated comment this can move past the end
               of the text, which is why every later read tests i against units first. */
            i += 2;
            continue;
        }
        break;
    }
    char word[16];
    ub4 n = 0;
    /* Upper-cases while copying, so keywords match in any case. A word longer than 15 characters
       is cut, which does no harm because the longest keyword in the table has 7. */
    while (i < units && isWordUnit(text[i]) && n < sizeof word - 1)
        word[n++] = (char)(text[i] >= 'a' && text[i] <= 'z' ? text[i] - 32 : text[i]), ++i;
    word[n] = 0;
    static const struct {
        const char* word;
        ub4 type;
    } types[] = {{"SELECT", OCI_STMT_SELECT}, {"WITH", OCI_STMT_SELECT},   {"UPDATE", OCI_STMT_UPDATE},
                 {"DELETE", OCI_STMT_DELETE}, {"INSERT", OCI_STMT_INSERT}, {"CREATE", OCI_STMT_CREATE},
                 {"DROP", OCI_STMT_DROP},     {"ALTER", OCI_STMT_ALTER},   {"BEGIN", OCI_STMT_BEGIN},
                 {"DECLARE", OCI_STMT_DECLARE}, {"CALL", OCI_STMT_CALL}};
    for (size_t t = 0; t < sizeof types / sizeof types[0]; ++t) {
        if (strcmp(word, types[t].word) == 0)
            return types[t].type;
    }
    /* An unrecognised or missing first word is not an error here. The statement is sent with this
       type and the server decides what to do with it. */
    return OCI_STMT_UNKNOWN;
}

sword OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt, ub4 stmt_len, ub4 language, ub4 mode)
{
    (void)language, (void)mode;
    if (!stmtp)
        return OCI_INVALID_HANDLE;
    /* The new text is copied before anything of the old statement is touched, so running out of
       memory leaves the handle as it was. */
    ub2* text = copyText(stmt, stmt_len);
    if (!text)
        return fail(errhp, 4030, "ORA-04030: out of process memory");
    /* The old cursor belongs to the old text. Closing it makes the next execution take a new
       number and send the new text. */
    closeCursor(stmtp);
    forgetResult(stmtp);
    free(stmtp->text);
    stmtp->text = text;
    stmtp->textBytes = stmt_len & ~1u;
    stmtp->type = statementType(text, stmt_len / 2);
    return OCI_SUCCESS;
}

/* Finds the bind for a position or creates it, so binding the same position again changes the
   existing entry and the pointer the caller already holds stays good. */
static OCIBind* bindAt(OCIStmt* stmt, ub4 position)
{
    for (ub4 i = 0; i < stmt->bindCount; ++i) {
        if (stmt->binds[i]->position == position)
            return stmt->binds[i];
    }
    OCIBind** binds = realloc(stmt->binds, (stmt->bindCount + 1) * sizeof(OCIBind*));
    if (!binds)
        return NULL;
    /* The grown array is stored before the bind itself is allocated. If that allocation fails, the
       count has not changed and the statement remains consistent. */
    stmt->binds = binds;
    OCIBind* bind = calloc(1, sizeof(OCIBind));
    if (!bind)
        return NULL;
    bind->position = position;
    bind->form = SQLCS_IMPLICIT;
    stmt->binds[stmt->bindCount++] = bind;
    return bind;
}

sword OCIBindByPos2(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, ub4 position, void* valuep, sb8 value_sz,
                    ub2 dty, void* indp, ub4* alenp, ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode)
{
    (void)alenp, (void)rcodep, (void)curelep, (void)mode;
    if (!stmtp || !bindp)
        return OCI_INVALID_HANDLE;
    /* A bind describes a single value, so PL/SQL array binds are refused at once rather than sent
       with their first element. */
    if (maxarr_len > 1)
        return fail(errhp, 3115, "ORA-03115: unsupported network datatype or representation");
    OCIBind* bind = bindAt(stmtp, position);
    if (!bind)
        return fail(errhp, 4030, "ORA-04030: out of process memory");
    bind->value = valuep;
    bind->size = value_sz;
    bind->type = dty;
    bind->indicator = indp;
    /* Binding again puts the character set form back to its default, so a caller wanting another
       form must set the attribute after this call, not before. */
    bind->form = SQLCS_IMPLICIT;
    *bindp = bind;
    return OCI_SUCCESS;
}

sword OCIBindByPos(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, ub4 position, void* valuep, sb4 value_sz,
                   ub2 dty, void* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode)
{
    (void)alenp;
    /* The two length arguments have different widths, ub2 here and ub4 there, so the pointer
       cannot be passed on. */
    return OCIBindByPos2(stmtp, bindp, errhp, position, valuep, value_sz, dty, indp, NULL, rcodep, maxarr_len,
                         curelep, mode);
}

sword OCIBindArrayOfStruct(OCIBind* bindp, OCIError* errhp, ub4 pvskip, ub4 indskip, ub4 alskip, ub4 rcskip)
{
    (void)bindp, (void)pvskip, (void)indskip, (void)alskip, (void)rcskip;
    return fail(errhp, 3115, "ORA-03115: unsupported network datatype or representation");
}

sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp, ub4 position, void* valuep, sb4 value_sz,
                     ub2 dty, void* indp, ub2* rlenp, ub2* rcodep, ub4 mode)
{
    (void)rcodep;
    if (!stmtp || !defnp)
        return OCI_INVALID_HANDLE;
    /* Piecewise fetching is refused here, which fits the piece calls below: they just report the
       same error. */
    if (mode & OCI_DYNAMIC_FETCH)
        return fail(errhp, 3115, "ORA-03115: unsupported network datatype or representation");
    OCIDefine* define = NULL;
    for (ub4 i = 0; i < stmtp->defineCount; ++i) {
        if (stmtp->defines[i]->position == position)
            define = stmtp->defines[i];
    }
    /* As with binds, a position is defined once and then updated in place, so redefining a column
       keeps the pointer given out earlier. */
    if (!define) {
        OCIDefine** defines = realloc(stmtp->defines, (stmtp->defineCount + 1) * sizeof(OCIDefine*));
        if (!defines)
            return fail(errhp, 4030, "ORA-04030: out of process memory");
        stmtp->defines = defines;
        define = calloc(1, sizeof(OCIDefine));
        if (!define)
            return fail(errhp, 4030, "ORA-04030: out of process memory");
        stmtp->defines[stmtp->defineCount++] = define;
    }
    define->position = position;
    define->value = valuep;
    define->size = value_sz;
    define->type = dty;
    define->indicator = indp;
    define->length = rlenp;
    *defnp = define;
    return OCI_SUCCESS;
}

sword OCIParamGet(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos)
{
    if (!hndlp || htype != OCI_HTYPE_STMT || !parmdpp)
        return OCI_INVALID_HANDLE;
    const OCIStmt* stmt = hndlp;
    /* Positions count from 1, and the check also covers statements without a result, whose column
       count is 0. The pointer returned belongs to the statement and must not be passed to
       OCIDescriptorFree. */
    if (pos < 1 || pos > stmt->columnCount)
        return fail(errhp, 24334, "ORA-24334: no descriptor for this position");
    *parmdpp = &stmt->columns[pos - 1];
    return OCI_SUCCESS;
}

/* A 7-byte Oracle DATE: century and year in excess-100, then month, day, and
 * hour, minute, second each plus one. */
static void putDate7(Buffer* b, const ub1* d)
{
    putU8(b, STANDIN_DATETIME);
    /* Bytes 120 and 124 stand for the year 2024: (120 - 100) * 100 + (124 - 100). */
    putI16(b, (sb2)((d[0] - 100) * 100 + (d[1] - 100)));
    putU8(b, d[2]);
    putU8(b, d[3]);
    putU8(b, (ub1)(d[4] - 1));
    putU8(b, (ub1)(d[5] - 1));
    putU8(b, (ub1)(d[6] - 1));
    /* A DATE has neither fractions nor a zone. The fields are sent as zeros all the same, because
       the reader expects the same layout as putDateTime writes, with the byte before the offset
       telling whether a zone is given. */
    putU32(b, 0);
    putU8(b, 0);
    putI16(b, 0);
}

static void putDateTime(Buffer* b, const OCIDateTime* t)
{
    putU8(b, STANDIN_DATETIME);
    putI16(b, t->year);
    putU8(b, t->month);
    putU8(b, t->day);
    putU8(b, t->hour);
    putU8(b, t->minute);
    putU8(b, t->second);
    putU32(b, t->nanoseconds);
    putU8(b, 1);
    putI16(b, t->zoneMinutes);
}

/* Copies the value out byte by byte because it starts at offset 1 of the number, where a direct
   8-byte read would be misaligned. */
static sb8 numberValue(const OCINumber* number)
{
    sb8 value;
    memcpy(&value, number->OCINumberPart + 1, sizeof value);
    return value;
}

/* A bound value as the caller's buffer holds it, in the wire's form. */
static int putBoundValue(Buffer* b, const OCIBind* bind)
{
    const unsigned char* v = bind->value;
    /* An indicator of -1 means NULL whatever the buffer holds, and a missing buffer counts as NULL
       too. */
    if ((bind->indicator && *bind->indicator == -1) || !v) {
        putU8(b, STANDIN_NULL);
        return 1;
    }
    switch (bind->type) {
    case SQLT_STR:
    case SQLT_LNG:
    case SQLT_CHR:
    case SQLT_AFC: {
        ub4 units = 0, max = (ub4)(bind->size / 2);
        const ub2* text = bind->value;
        /* For SQLT_STR the text ends at its terminator or at the buffer's size, whichever comes
           first. The other text types carry their length in the size, so a zero unit inside them
           is data and is sent. */
        while (units < max && !(bind->type == SQLT_STR && text[units] == 0))
            ++units;
        putU8(b, STANDIN_TEXT);
        putBlock(b, text, units * 2);
        return 1;
    }
    case SQLT_FLT:
        putU8(b, STANDIN_DOUBLE);
        putF64(b, bind->size == 4 ? *(const float*)v : *(const double*)v);
        return 1;
    case SQLT_INT:
    case SQLT_UIN: {
        sb8 value = 0;
        if (bind->size == 8)
            value = *(const sb8*)v;
        else if (bind->size == 4)
            value = bind->type == SQLT_INT ? *(const sb4*)v : (sb8) * (const ub4*)v;
        else if (bind->size == 2)
            value = bind->type == SQLT_INT ? *(const sb2*)v : (sb8) * (const ub2*)v;
        else
            return 0;
        putU8(b, STANDIN_INTEGER);
        putI64(b, value);
        return 1;
    }
    case SQLT_VNU:
        putU8(b, STANDIN_INTEGER);
        putI64(b, numberValue(bind->value));
        return 1;
    case SQLT_DAT:
        if (bind->size < 7)
            return 0;
        putDate7(b, v);
        return 1;
    case SQLT_TIMESTAMP_TZ:
        /* The buffer holds a pointer to the date-time descriptor, not the date-time itself. */
        putDateTime(b, *(OCIDateTime* const*)v);
        return 1;
    case SQLT_BIN:
    case SQLT_LBI:
        putU8(b, STANDIN_BYTES);
        putBlock(b, v, (ub4)bind->size);
        return 1;
    default:
        return 0;
    }
}

/* Replaces the statement's result description with the one in the answer. The reads must follow
   the order in which the server wrote the fields, and must end exactly where the row batch begins,
   because takeRows goes on from the same position. */
static void readColumns(OCIStmt* stmt, Buffer* answer)
{
    forgetResult(stmt);
    stmt->rowCount = getU32(answer);
    ub4 count = getU32(answer);
    if (answer->overrun || count > 1000)
        return;
    /* At least one element is requested, since calloc with a count of zero may return NULL, which
       would look like a lack of memory for a statement without columns. */
    stmt->columns = calloc(count ? count : 1, sizeof(OCIParam));
    if (!stmt->columns)
        return;
    stmt->columnCount = count;
    for (ub4 i = 0; i < count; ++i) {
        OCIParam* c = &stmt->columns[i];
        ub4 bytes = 0;
        const unsigned char* name = getBlock(answer, &bytes);
        c->name = copyText(name ? (const void*)name : "", name ? bytes : 0);
        c->nameBytes = name ? bytes : 0;
        c->type = getU16(answer);
        c->dataSize = getU16(answer);
        c->charSize = getU16(answer);
        c->precision = getI16(answer);
        c->scale = (sb1)getU8(answer);
        c->nullable = getU8(answer);
    }
}

/* Keeps the answer's row batch (what follows in `answer`) as the rows to fetch. */
static void takeRows(OCIStmt* stmt, Buffer* answer)
{
    stmt->rowsLeft = getU32(answer);
    stmt->end = getU8(answer) != 0;
    freeBuffer(&stmt->rows);
    put(&stmt->rows, answer->data + answer->read, answer->size - answer->read);
}

static void putPrefetch(Buffer* request, const OCIStmt* stmt)
{
    putU32(request, stmt->prefetchRows);
    putU32(request, stmt->prefetchMemory);
}

sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4 rowoff,
                     const OCISnapshot* snap_in, OCISnapshot* snap_out, ub4 mode)
{
    (void)rowoff, (void)snap_in, (void)snap_out;
    if (!svchp || !stmtp || !stmtp->text)
        return OCI_INVALID_HANDLE;
    /* Zero is allowed, as is usual for queries, and one means a single execution. Array execution
       is not supported. */
    if (iters > 1)
        return fail(errhp, 3115, "ORA-03115: unsupported network datatype or representation");
    OCIServer* server = svchp->server;
    if (!server || server->fd < 0)
        return fail(errhp, 3114, "ORA-03114: not connected to ORACLE");
    /* A cursor number has a meaning only on the server where it was opened. The old cursor is
       queued there first, so closeCursor must run before the pointer is changed. */
    if (stmtp->server != server) {
        closeCursor(stmtp);
        stmtp->server = server;
    }
    if (!stmtp->cursor)
        stmtp->cursor = ++server->nextCursor;

    Buffer request = {0}, answer = {0};
    /* The order of the following fields is the protocol: cursors to close, this cursor, the text
       if not yet sent, type, commit flag, prefetch limits, then the binds. Any change has to be
       made on the server side as well. */
    putU8(&request, STANDIN_EXECUTE);
    putU32(&request, server->closedCount);
    for (ub4 i = 0; i < server->closedCount; ++i)
        putU32(&request, server->closedCursors[i]);
    putU32(&request, stmtp->cursor);
    putU8(&request, stmtp->textSent ? 0 : 1);
    if (!stmtp->textSent)
        putBlock(&request, stmtp->text, stmtp->textBytes);
    putU32(&request, stmtp->type);
    putU32(&request, (mode & OCI_COMMIT_ON_SUCCESS) ? 1 : 0);
    putPrefetch(&request, stmtp);
    ub4 positions = 0;
    /* The highest bound position serves as the number of variables. With binds at 1 and 3 it is 3,
       and the loop below finds nothing for 2 and reports ORA-01008 before anything is sent. */
    for (ub4 i = 0; i < stmtp->bindCount; ++i) {
        if (stmtp->binds[i]->position > positions)
            positions = stmtp->binds[i]->position;
    }
    putU32(&request, positions);
    for (ub4 position = 1; position <= positions; ++position) {
        const OCIBind* bind = NULL;
        for (ub4 i = 0; i < stmtp->bindCount; ++i) {
            if (stmtp->binds[i]->position == position)
                bind = stmtp->binds[i];
        }
        if (!bind) {
            /* Leaving here changes neither the queue of closed cursors nor textSent, so the next
               execution sends both again. */
            freeBuffer(&request);
            return fail(errhp, 1008, "ORA-01008: not all variables bound");
        }
        putU16(&request, bind->type);
        putU8(&request, bind->form);
        if (!putBoundValue(&request, bind)) {
            freeBuffer(&request);
            return fail(errhp, 3115, "ORA-03115: unsupported network datatype or representation");
        }
    }
    sword r = roundTrip(server, errhp, &request, &answer);
    freeBuffer(&request);
    if (r == OCI_SUCCESS) {
        /* The queue is emptied after the answer has arrived, not when the request is built,
           because until then the server may not have received it. */
        server->closedCount = 0;
        stmtp->textSent = 1;
        /* The columns must be read before the rows: both calls consume the same answer from front
           to back, and readColumns also discards the previous result. */
        readColumns(stmtp, &answer);
        takeRows(stmtp, &answer);
    } else if (server->fd >= 0) {
        server->closedCount = 0;
        stmtp->textSent = 1; /* the server has the text now, or refused it for good */
    }
    freeBuffer(&answer);
    return r;
}

/* ---- Fetching into the caller's buffers --------------------------------- */

static void setLength(const OCIDefine* d, ub4 bytes)
{
    if (d->length)
        *d->length = (ub2)(bytes > 65535 ? 65535 : bytes);
}

/* Text (UTF-16 units) into a define: NUL-terminated for SQLT_STR. 1406 when cut. */
static int storeText(const OCIDefine* d, const ub2* units, ub4 count)
{
    /* The size is in bytes, so 10 bytes give room for 5 units. As SQLT_STR that is 4 characters
       and the terminator; as SQLT_CHR or SQLT_AFC it is 5 characters with no terminator. */
    ub4 room = d->size > 0 ? (ub4)d->size / 2 : 0;
    int cut = 0;
    if (d->type == SQLT_STR) {
        if (room == 0)
            return 1406;
        if (count > room - 1)
            count = room - 1, cut = 1;
    } else if (count > room) {
        count = room, cut = 1;
    }
    memcpy(d->value, units, count * 2);
    if (d->type == SQLT_STR)
        ((ub2*)d->value)[count] = 0;
    /* The length counts the units actually stored, after any cut and without the terminator. */
    setLength(d, count * 2);
    return cut ? 1406 : 0;
}

/* Converts a number from its decimal text to the type the caller defined. Whole-number targets
   stop at the decimal point, so "12.7" is stored as 12. Types not listed give 3115. */
static int storeNumber(const OCIDefine* d, const char* digits)
{
    switch (d->type) {
    case SQLT_FLT:
        if (d->size == 4)
            *(float*)d->value = strtof(digits, NULL);
        else
            *(double*)d->value = strtod(digits, NULL);
        return 0;
    case SQLT_INT:
        if (d->size == 8)
            *(sb8*)d->value = strtoll(digits, NULL, 10);
        else
            *(sb4*)d->value = (sb4)strtol(digits, NULL, 10);
        return 0;
    case SQLT_VNU: {
        OCINumber number;
        memset(&number, 0, sizeof number);
        sb8 value = strtoll(digits, NULL, 10);
        number.OCINumberPart[0] = 8;
        memcpy(number.OCINumberPart + 1, &value, sizeof value);
        memcpy(d->value, &number, sizeof number);
        return 0;
    }
    case SQLT_STR: {
        ub2 units[64];
        ub4 n = 0;
        for (; digits[n] && n < 64; ++n)
            units[n] = (unsigned char)digits[n];
        return storeText(d, units, n);
    }
    default:
        return 3115;
    }
}

/* Reads one value from the batch into its define (or skips it without one). */
static int storeValue(const OCIDefine* d, Buffer* rows)
{
    ub1 kind = getU8(rows);
    if (kind == STANDIN_NULL) {
        if (!d)
            return 0;
        /* Without an indicator the caller has no way to learn of the NULL, so this is reported as
           an error and the buffer is left unchanged. */
        if (!d->indicator)
            return 1405;
        *d->indicator = -1;
        return 0;
    }
    if (d && d->indicator)
        *d->indicator = 0;
    switch (kind) {
    case STANDIN_TEXT: {
        ub4 bytes = 0;
        const unsigned char* data = getBlock(rows, &bytes);
        if (!d || !data)
            return 0;
        if (d->type == SQLT_STR || d->type == SQLT_CHR || d->type == SQLT_AFC) {
            /* The block may start at an odd address inside the batch, so it is copied into memory
               aligned for UTF-16 units before storeText uses it. */
            ub2* units = malloc(bytes + 2);
            if (!units)
                return 4030;
            memcpy(units, data, bytes);
            int r = storeText(d, units, bytes / 2);
            free(units);
            return r;
        }
        char digits[64];
        ub4 n = 0;
        /* Text going into a numeric define is narrowed by taking the low byte of each UTF-16 unit,
           up to 63 characters. */
        for (; n < bytes / 2 && n < 63; ++n)
            digits[n] = (char)data[n * 2];
        digits[n] = 0;
        char* end;
        strtod(digits, &end);
        /* The whole text must be a number: "12" passes, while "12a" and an empty string give 1722.
           The check is needed because the conversions in storeNumber would quietly stop at the
           first odd character. */
        if (end == digits || *end)
            return 1722;
        return storeNumber(d, digits);
    }
    case STANDIN_NUMBER: {
        ub4 bytes = 0;
        const unsigned char* data = getBlock(rows, &bytes);
        if (!d || !data)
            return 0;
        char digits[80];
        if (bytes > 79)
            bytes = 79;
        memcpy(digits, data, bytes);
        digits[bytes] = 0;
        return storeNumber(d, digits);
    }
    case STANDIN_DATETIME: {
        OCIDateTime t;
        t.year = getI16(rows);
        t.month = getU8(rows);
        t.day = getU8(rows);
        t.hour = getU8(rows);
        t.minute = getU8(rows);
        t.second = getU8(rows);
        t.nanoseconds = getU32(rows);
        /* The zone flag is not used, but it has to be read, or the offset after it would be taken
           from the wrong place. */
        getU8(rows);
        t.zoneMinutes = getI16(rows);
        if (!d)
            return 0;
        if (d->type == SQLT_TIMESTAMP_TZ) {
            OCIDateTime* target = *(OCIDateTime**)d->value;
            if (!target)
                return 1858;
            *target = t;
            return 0;
        }
        if (d->type == SQLT_DAT) {
            ub1* out = d->value;
            /* The reverse of putDate7: 2024 becomes 120 and 124, and the hour, minute and second
               are stored plus one, so midnight is 1, 1, 1. */
            out[0] = (ub1)(t.year / 100 + 100);
            out[1] = (ub1)(t.year % 100 + 100);
            out[2] = t.month, out[3] = t.day;
            out[4] = (ub1)(t.hour + 1), out[5] = (ub1)(t.minute + 1), out[6] = (ub1)(t.second + 1);
            setLength(d, 7);
            return 0;
        }
        if (d->type == SQLT_STR) {
            char text[32];
            ub2 units[32];
            int n = snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                             t.minute, t.second);
            for (int i = 0; i < n; ++i)
                units[i] = (unsigned char)text[i];
            return storeText(d, units, (ub4)n);
        }
        return 932;
    }
    case STANDIN_LOB: {
        ub4 id = getU32(rows), length = getU32(rows);
        if (!d)
            return 0;
        if (d->type != SQLT_BLOB && d->type != SQLT_CLOB)
            return 932;
        /* The define buffer holds a pointer to a locator the caller allocated. The fetch fills in
           its reference to the data; the content is read later with OCILobRead. */
        OCILobLocator* lob = *(OCILobLocator**)d->value;
        if (!lob)
            return 22275;
        lob->id = id;
        lob->length = length;
        lob->valid = 1;
        return 0;
    }
    default:
        /* The length of an unknown kind cannot be known, so the following values cannot be
           located. Setting the mark makes the remaining reads fail and OCIStmtFetch report an
           error. */
        rows->overrun = 1;
        return 3115;
    }
}

static const char* messageOf(int code)
{
    switch (code) {
    case 1405: return "ORA-01405: fetched column value is NULL";
    case 1406: return "ORA-01406: fetched column value was truncated";
    case 1722: return "ORA-01722: invalid number";
    case 932: return "ORA-00932: inconsistent datatypes";
    case 1858: return "ORA-01858: a non-numeric character was found where a numeric was expected";
    case 22275: return "ORA-22275: invalid LOB locator specified";
    case 4030: return "ORA-04030: out of process memory";
    default: return "ORA-03115: unsupported network datatype or representation";
    }
}

/* Delivers one row per call from the batch kept in the statement, and makes a round trip when the
   batch is used up and the server has not announced the end. The first batch normally arrives with
   the execution itself. */
sword OCIStmtFetch(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation, ub4 mode)
{
    (void)orientation, (void)mode;
    if (!stmtp)
        return OCI_INVALID_HANDLE;
    if (nrows == 0)
        return OCI_SUCCESS;
    if (!stmtp->rowsLeft) {
        if (stmtp->end || !stmtp->cursor)
            return OCI_NO_DATA;
        Buffer request = {0}, answer = {0};
        putU8(&request, STANDIN_FETCH);
        putU32(&request, stmtp->cursor);
        /* The larger of the two counts is requested: with 100 rows of prefetch and nrows of 1, it
           asks for 100, and the next 99 fetches can be served from memory. */
        putU32(&request, nrows > stmtp->prefetchRows ? nrows : stmtp->prefetchRows);
        putU32(&request, stmtp->prefetchMemory);
        sword r = roundTrip(stmtp->server, errhp, &request, &answer);
        freeBuffer(&request);
        if (r == OCI_SUCCESS)
            takeRows(stmtp, &answer);
        freeBuffer(&answer);
        if (r != OCI_SUCCESS)
            return r;
        if (!stmtp->rowsLeft)
            return OCI_NO_DATA;
    }
    /* The row counts as consumed before it is converted, so a row with a conversion error is not
       delivered again and the next fetch moves on. */
    --stmtp->rowsLeft;
    int problem = 0;
    /* Goes through the server's columns, not the caller's defines, because every value has to be
       read to reach the next one. After a problem the loop continues for the same reason, and the
       first problem is the one reported. */
    for (ub4 column = 1; column <= stmtp->columnCount; ++column) {
        const OCIDefine* define = NULL;
        for (ub4 i = 0; i < stmtp->defineCount; ++i) {
            if (stmtp->defines[i]->position == column)
                define = stmtp->defines[i];
        }
        int r = storeValue(define, &stmtp->rows);
        if (r && !problem)
            problem = r;
    }
    /* Tested before the column problems, because once the batch has run short the values stored
       from it are zeros rather than data. */
    if (stmtp->rows.overrun)
        return fail(errhp, 3115, messageOf(3115));
    if (problem) {
        setError(errhp, problem, messageOf(problem));
        /* A truncated value was still stored, so the caller gets the row with a warning. The other
           problems left a column unfilled and are errors. */
        return problem == 1406 ? OCI_SUCCESS_WITH_INFO : OCI_ERROR;
    }
    return OCI_SUCCESS;
}

sword OCIStmtGetPieceInfo(OCIStmt* stmtp, OCIError* errhp, void** hndlpp, ub4* typep, ub1* in_outp, ub4* iterp,
                          ub4* idxp, ub1* piecep)
{
    (void)stmtp, (void)hndlpp, (void)typep, (void)in_outp, (void)iterp, (void)idxp, (void)piecep;
    return fail(errhp, 3115, messageOf(3115));
}

sword OCIStmtSetPieceInfo(void* hndlp, ub4 type, OCIError* errhp, const void* bufp, ub4* alenp, ub1 piece,
                          const void* indp, ub2* rcodep)
{
    (void)hndlp, (void)type, (void)bufp, (void)alenp, (void)piece, (void)indp, (void)rcodep;
    return fail(errhp, 3115, messageOf(3115));
}

/* ---- Transactions ---------------------------------------------------------- */

static sword simpleCall(OCISvcCtx* svchp, OCIError* errhp, ub1 tag)
{
    if (!svchp)
        return OCI_INVALID_HANDLE;
    Buffer request = {0}, answer = {0};
    putU8(&request, tag);
    sword r = roundTrip(svchp->server, errhp, &request, &answer);
    freeBuffer(&request);
    freeBuffer(&answer);
    return r;
}

sword OCITransStart(OCISvcCtx* svchp, OCIError* errhp, uword timeout, ub4 flags)
{
    (void)errhp, (void)timeout, (void)flags;
    /* A local transaction begins with its first statement: no round trip. */
    return svchp ? OCI_SUCCESS : OCI_INVALID_HANDLE;
}

sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4 flags)
{
    (void)flags;
    return simpleCall(svchp, errhp, STANDIN_COMMIT);
}

sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4 flags)
{
    (void)flags;
    return simpleCall(svchp, errhp, STANDIN_ROLLBACK);
}

/* ---- Date-times -------------------------------------------------------------- */

/* "+hh:mm" / "-hh:mm" (UTF-16 in OCI_UTF16 environments, else bytes). */
static int parseOffset(const OraText* zone, size_t bytes, sb2* minutes)
{
    char text[16];
    size_t n = 0;
    /* A zone starts with a sign, so a zero second byte shows UTF-16: "+" is 2B 00 there, while in
       a byte string the second byte is already a digit. The loop then steps by two and keeps the
       low bytes. */
    int wide = bytes >= 2 && zone[1] == 0;
    for (size_t i = 0; i < bytes && n < sizeof text - 1; i += wide ? 2 : 1)
        text[n++] = (char)zone[i];
    text[n] = 0;
    int hours = 0, mins = 0;
    char sign = 0;
    /* The sign is read as a separate character so that "-00:30" becomes -30. For "-05:30" the
       result is -(5 * 60 + 30) = -330. Hours above 14 or minutes above 59 are refused. */
    if (sscanf(text, "%c%d:%d", &sign, &hours, &mins) != 3 || (sign != '+' && sign != '-') || hours > 14 || mins > 59)
        return 0;
    *minutes = (sb2)((sign == '-' ? -1 : 1) * (hours * 60 + mins));
    return 1;
}

sword OCIDateTimeConstruct(void* hndl, OCIError* err, OCIDateTime* datetime, sb2 year, ub1 month, ub1 day, ub1 hour,
                           ub1 min, ub1 sec, ub4 fsec, OraText* timezone, size_t timezone_length)
{
    (void)hndl;
    if (!datetime)
        return OCI_INVALID_HANDLE;
    sb2 zone = 0;
    /* The zone is parsed before any field is written, so an unreadable one leaves the descriptor
       untouched. With no zone given, the offset is 0, that is UTC. */
    if (timezone && timezone_length && !parseOffset(timezone, timezone_length, &zone))
        return fail(err, 1882, "ORA-01882: timezone region not found");
    datetime->year = year;
    datetime->month = month;
    datetime->day = day;
    datetime->hour = hour;
    datetime->minute = min;
    datetime->second = sec;
    datetime->nanoseconds = fsec;
    datetime->zoneMinutes = zone;
    return OCI_SUCCESS;
}

sword OCIDateTimeGetDate(void* hndl, OCIError* err, const OCIDateTime* datetime, sb2* year, ub1* month, ub1* day)
{
    (void)hndl, (void)err;
    if (!datetime)
        return OCI_INVALID_HANDLE;
    *year = datetime->year;
    *month = datetime->month;
    *day = datetime->day;
    return OCI_SUCCESS;
}

sword OCIDateTimeGetTime(void* hndl, OCIError* err, OCIDateTime* datetime, ub1* hour, ub1* min, ub1* sec, ub4* fsec)
{
    (void)hndl, (void)err;
    if (!datetime)
        return OCI_INVALID_HANDLE;
    *hour = datetime->hour;
    *min = datetime->minute;
    *sec = datetime->second;
    *fsec = datetime->nanoseconds;
    return OCI_SUCCESS;
}

/* Division in C rounds toward zero, so both parts carry the sign: -330 gives -5 hours and -30
   minutes, and hours * 60 + minutes yields the offset again. */
sword OCIDateTimeGetTimeZoneOffset(void* hndl, OCIError* err, const OCIDateTime* datetime, sb1* hr, sb1* mm)
{
    (void)hndl, (void)err;
    if (!datetime)
        return OCI_INVALID_HANDLE;
    *hr = (sb1)(datetime->zoneMinutes / 60);
    *mm = (sb1)(datetime->zoneMinutes % 60);
    return OCI_SUCCESS;
}

/* ---- LOBs ------------------------------------------------------------------- */

sword OCILobCharSetForm(OCIEnv* envhp, OCIError* errhp, const OCILobLocator* locp, ub1* csfrm)
{
    (void)envhp, (void)errhp;
    if (!locp)
        return OCI_INVALID_HANDLE;
    *csfrm = 0; /* a BLOB has no character set form */
    return OCI_SUCCESS;
}

sword OCILobGetLength(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* lenp)
{
    if (!svchp || !locp)
        return OCI_INVALID_HANDLE;
    /* A locator that no fetch has filled has no id to ask for, so it is refused without a round
       trip. */
    if (!locp->valid)
        return fail(errhp, 22275, messageOf(22275));
    Buffer request = {0}, answer = {0};
    putU8(&request, STANDIN_LOB_LENGTH);
    putU32(&request, locp->id);
    sword r = roundTrip(svchp->server, errhp, &request, &answer);
    /* The caller's variable is written on success and keeps its old value otherwise. */
    if (r == OCI_SUCCESS)
        *lenp = getU32(&answer);
    freeBuffer(&request);
    freeBuffer(&answer);
    return r;
}

sword OCILobRead(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amtp, ub4 offset, void* bufp, ub4 bufl,
                 void* ctxp, OCICallbackLobRead cbfp, ub2 csid, ub1 csfrm)
{
    (void)ctxp, (void)csid, (void)csfrm;
    if (!svchp || !locp || !amtp)
        return OCI_INVALID_HANDLE;
    if (!locp->valid)
        return fail(errhp, 22275, messageOf(22275));
    if (cbfp)
        return fail(errhp, 3115, messageOf(3115));
    /* The request is limited to what the caller's buffer can take, so asking for 1000 bytes with a
       buffer of 400 requests 400. */
    ub4 amount = *amtp < bufl ? *amtp : bufl;
    Buffer request = {0}, answer = {0};
    putU8(&request, STANDIN_LOB_READ);
    putU32(&request, locp->id);
    putU32(&request, offset);
    putU32(&request, amount);
    sword r = roundTrip(svchp->server, errhp, &request, &answer);
    if (r == OCI_SUCCESS) {
        ub4 bytes = 0;
        const unsigned char* data = getBlock(&answer, &bytes);
        /* The answer is limited to the buffer once more, because the server's length is not bound
           by the amount requested. The caller then finds the bytes really delivered in the amount
           variable and can advance the offset by them. */
        if (bytes > bufl)
            bytes = bufl;
        if (data)
            memcpy(bufp, data, bytes);
        *amtp = bytes;
    }
    freeBuffer(&request);
    freeBuffer(&answer);
    return r;
}

/* ---- Numbers: our own external form, a 64-bit whole number after a length byte. */

sword OCINumberFromInt(OCIError* err, const void* inum, uword inum_length, uword inum_s_flag, OCINumber* number)
{
    sb8 value;
    if (inum_length == 8)
        value = *(const sb8*)inum;
    else if (inum_length == 4)
        value = inum_s_flag == OCI_NUMBER_SIGNED ? *(const sb4*)inum : (sb8) * (const ub4*)inum;
    else
        return fail(err, 3115, messageOf(3115));
    /* Clears the whole number first, so the bytes after the value are zero and equal values have
       equal contents. storeNumber builds the same layout for fetched numbers, and numberValue
       reads it, so the three must change together. */
    memset(number, 0, sizeof *number);
    number->OCINumberPart[0] = 8;
    memcpy(number->OCINumberPart + 1, &value, sizeof value);
    return OCI_SUCCESS;
}

sword OCINumberToInt(OCIError* err, const OCINumber* number, uword rsl_length, uword rsl_flag, void* rsl)
{
    (void)rsl_flag;
    sb8 value = numberValue(number);
    if (rsl_length == 8)
        *(sb8*)rsl = value;
    else if (rsl_length == 4)
        *(sb4*)rsl = (sb4)value;
    else
        return fail(err, 3115, messageOf(3115));
    return OCI_SUCCESS;
}
