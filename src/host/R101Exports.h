#pragma once

// The module's binary interface. On 32-bit x86 the register arguments go in
// EAX, EDX, ECX and SetEmpresa's double is removed from the stack by the
// callee; elsewhere the platform's C calling convention applies.
#if defined(__i386__)
#define R101_REGISTER_ARGS __attribute__((regparm(3)))
#define R101_STDCALL __attribute__((stdcall))
#else
#define R101_REGISTER_ARGS
#define R101_STDCALL
#endif

extern "C" {

// Hands over the connection data (third argument; the first two are ignored)
// and opens the main connection.
using DBSyncXEProc = void(R101_REGISTER_ARGS*)(void* ignored1, void* ignored2, const char* connectionData);
// Sets the current company of the database session.
using SetEmpresaProc = void(R101_STDCALL*)(double codigo_empresa);
// Opens report R101; only the low byte of modal counts (nonzero = modal).
using ExRelatorioProc = void(R101_REGISTER_ARGS*)(void* ignored, unsigned int modal);
// Tears the module down before it unloads.
using LibExitProc = void (*)();

} // extern "C"
