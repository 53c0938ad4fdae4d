/* What the library exports: KANTEL_API marks every function and class of the
   public interface, so that the shared library shows those and nothing else
   of the compiler. A caller never defines anything; the shared library's
   build defines KANTEL_BUILDING_SHARED, and a Windows caller of the DLL
   KANTEL_SHARED. */
#ifndef KANTEL_EXPORT_H
#define KANTEL_EXPORT_H

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(KANTEL_BUILDING_SHARED)
#define KANTEL_API __declspec(dllexport)
#elif defined(KANTEL_SHARED)
#define KANTEL_API __declspec(dllimport)
#else
#define KANTEL_API
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define KANTEL_API __attribute__((visibility("default")))
#else
#define KANTEL_API
#endif

#endif
