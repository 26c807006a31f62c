/*
 * Publishes the newest manager in a global pointer and turns printf-style reports into a stored
 * message and a log line. Both variadic methods hand their arguments to one formatter, and the
 * resource getters answer null until a subclass overrides them.
 */
#include "framework/manager.h"

#include "platform/log.h"

#include <cstdarg>
#include <cstdio>

KGManager* theKGManager = nullptr;

KGManager::KGManager() { theKGManager = this; }

KGManager::~KGManager()
{
    // A newer manager may have taken the pointer over, and must then keep it.
    if (theKGManager == this)
        theKGManager = nullptr;
}

void KGManager::Report(const char* format, va_list args)
{
    char message[1000];
    std::vsnprintf(message, sizeof message, format, args);
    // The stored report keeps its line ends; only the logged copy loses them.
    m_lastReport = message;
    std::string line = m_lastReport;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    logPrintf("GUI: %s", line.c_str());
}

void KGManager::Warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(format, args);
    va_end(args);
}

void KGManager::Fatal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(format, args);
    va_end(args);
}

KGfxImage* KGManager::GetEmbeddedImage(CFile&) { return nullptr; }
KGfxImage* KGManager::GetImage(const char*) { return nullptr; }
KGfxAnimation* KGManager::LoadAnimation(CFile&) { return nullptr; }
KGfxAnimation* KGManager::GetAnimation(const char*) { return nullptr; }
