// The framework-wide manager: the one object that framework code reaches
// through theKGManager, for its reports and its resources. The base keeps
// reports and gives no resources; AppKorvex (resource_manager.h) is the
// game's.
#pragma once

#include "platform/types.h"

#include <cstdarg>
#include <string>

class CObject;
class CFile;
class KGfxImage;
class KGfxAnimation;

class KGManager {
public:
    // Makes this the one manager.
    KGManager();
    virtual ~KGManager();
    KGManager(const KGManager&) = delete;
    KGManager& operator=(const KGManager&) = delete;

    // Reports never stop the caller: each is formatted (at most 999
    // characters), written to the log and kept as the last report.
    virtual void Warning(const char* format, ...) MW_PRINTF(2, 3);
    virtual void Fatal(const char* format, ...) MW_PRINTF(2, 3);

    virtual KGfxImage* GetEmbeddedImage(CFile& file);
    virtual KGfxImage* GetImage(const char* id);
    virtual KGfxAnimation* LoadAnimation(CFile& file);
    virtual KGfxAnimation* GetAnimation(const char* id);

    const std::string& LastReport() const { return m_lastReport; }

protected:
    void Report(const char* format, va_list args);

private:
    std::string m_lastReport;
};

// The one manager, null when there is none.
extern KGManager* theKGManager;
