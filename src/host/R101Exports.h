#pragma once

/* The module's binary interface, for C and C++ hosts. On 32-bit x86 the
   register arguments go in EAX, EDX, ECX and SetEmpresa's double is removed
   from the stack by the callee; elsewhere the platform's C calling convention
   applies. */
#if defined(__i386__)
#define R101_REGISTER_ARGS __attribute__((regparm(3)))
#define R101_STDCALL __attribute__((stdcall))
#else
#define R101_REGISTER_ARGS
#define R101_STDCALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Hands over the connection data (third argument; the first two are ignored)
   and opens the main connection. */
typedef void(R101_REGISTER_ARGS* DBSyncXEProc)(void* ignored1, void* ignored2, const char* connectionData);
/* Sets the current company of the database session. */
typedef void(R101_STDCALL* SetEmpresaProc)(double codigo_empresa);
/* Opens report R101; only the low byte of modal counts (nonzero = modal). */
typedef void(R101_REGISTER_ARGS* ExRelatorioProc)(void* ignored, unsigned int modal);
/* Tears the module down before it unloads. */
typedef void (*LibExitProc)(void);

#ifdef __cplusplus
} /* extern "C" */
#endif
