/* Prints the version resource of each file named: its four numbers and
 * the strings a vendor's binary carries, one line each, or that it has
 * none. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

/* Looks in only one string table, language 0409 (US English) with code page 04B0 (Unicode), so
   strings stored under another language come back as "(none)". The result can point into block and
   is valid only until that is freed. The prefix takes 25 of the 128 characters, so name may have
   at most 102. */
static const wchar_t* String(void* block, const wchar_t* name) {
    wchar_t query[128];
    wchar_t* value = NULL;
    UINT length = 0;
    lstrcpyW(query, L"\\StringFileInfo\\040904B0\\");
    lstrcatW(query, name);
    if (!VerQueryValueW(block, query, (void**)&value, &length)) return L"(none)";
    return length == 0 ? L"" : value;
}

int main(int argc, char** argv) {
    int i;
    int status = 0;
    for (i = 1; i < argc; ++i) {
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeA(argv[i], &handle);
        /* A size of 0 leaves block null, and the || chain below then stops before either call uses
           it; free accepts null too. */
        void* block = size ? malloc(size) : NULL;
        VS_FIXEDFILEINFO* fixed = NULL;
        UINT length = 0;
        if (!block || !GetFileVersionInfoA(argv[i], 0, size, block) ||
            !VerQueryValueW(block, L"\\", (void**)&fixed, &length)) {
            printf("%s: no version resource\n", argv[i]);
            status = 1;
        } else {
            /* Each DWORD packs two 16-bit numbers: 0x00020005 in dwFileVersionMS prints as 2.5. */
            printf("%s: %lu.%lu.%lu.%lu|%ls|%ls|%ls|%ls|%ls\n", argv[i],
                   (unsigned long)HIWORD(fixed->dwFileVersionMS),
                   (unsigned long)LOWORD(fixed->dwFileVersionMS),
                   (unsigned long)HIWORD(fixed->dwFileVersionLS),
                   (unsigned long)LOWORD(fixed->dwFileVersionLS), String(block, L"ProductName"),
                   String(block, L"ProductVersion"), String(block, L"CompanyName"),
                   String(block, L"LegalCopyright"), String(block, L"OriginalFilename"));
        }
        free(block);
    }
    return status;
}
