// The one concrete surface: memory handed in by the caller (the front end
// wraps the locked back buffer in one every frame) or a buffer of its own.
#pragma once

#include "framework/surface.h"

#include <memory>

class KGfxMemorySurface : public KGfxSurface {
public:
    KGfxMemorySurface() = default;

    // Installs the table of the format's depth, then the base's Init.
    bool Init() override;

    // Takes the size and format; a pitch of 0 becomes the 32-bit aligned row
    // size. Without a buffer it allocates pitch x height bytes of its own,
    // otherwise it borrows the caller's. False, with the surface left empty,
    // for a format id outside 0 to 9 or without a table, a pitch shorter
    // than a row or larger than 32 bits hold, or a buffer that cannot be
    // allocated. The surface must be locked before drawing.
    bool Attach(u32 width, u32 height, u32 formatId, u32 pitch, u8* buffer);

    bool OwnsBuffer() const { return m_ownedBuffer != nullptr; }

private:
    std::unique_ptr<u8[]> m_ownedBuffer;
};
