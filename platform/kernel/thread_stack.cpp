// GetCurrentThreadStackLimits over the thread's pthread attributes.
#include <pthread.h>

#include "win/process.h"

extern "C" WINBASEAPI void WINAPI GetCurrentThreadStackLimits(ULONG_PTR* low, ULONG_PTR* high) {
    pthread_attr_t attr;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstack(&attr, &base, &size);
        pthread_attr_destroy(&attr);
    }
    *low = reinterpret_cast<ULONG_PTR>(base);
    *high = reinterpret_cast<ULONG_PTR>(base) + size;
}
