#pragma once
// The one symbol the module exports.

#if defined(_WIN32)
#define KESTRANO_EXPORT extern "C" __declspec(dllexport)
#else
#define KESTRANO_EXPORT extern "C" __attribute__((visibility("default")))
#endif
