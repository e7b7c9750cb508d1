/* Stand-in for bcryptprimitives.dll, which Wine 8 lacks and libvips imports for ProcessPrng.
   Used only where the program runs under Wine (the test bed and the Linux run command); it is
   never shipped: every Windows 10 or later has the real one. */
#include <windows.h>

BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length); /* RtlGenRandom */

BOOL WINAPI ProcessPrng(PBYTE data, SIZE_T size) {
    while (size > 0) {
        ULONG chunk = size > 0x10000000u ? 0x10000000u : (ULONG)size;
        if (!SystemFunction036(data, chunk)) return FALSE;
        data += chunk;
        size -= chunk;
    }
    return TRUE;
}
