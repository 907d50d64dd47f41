/*
 * Looks the folder up once and keeps the result in a static buffer for later calls, even when it
 * is empty.
 */
#include "host/ModuleFolder.h"

#include <windows.h>

namespace host {

namespace {

constexpr DWORD pathCapacity = 1024;
wchar_t folder[pathCapacity];
bool looked = false;

} // namespace

const wchar_t* moduleFolder()
{
    if (looked)
        return folder;
    looked = true;
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&moduleFolder), &self))
        return folder;
    DWORD length = GetModuleFileNameW(self, folder, pathCapacity);
    // A length equal to the capacity means the path was cut off; zero then yields an empty folder,
    // as a failed call does.
    if (length >= pathCapacity)
        length = 0;
    while (length > 0 && folder[length - 1] != L'\\' && folder[length - 1] != L'/')
        --length;
    folder[length] = L'\0';
    return folder;
}

} // namespace host
