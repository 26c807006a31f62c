// The television: when the player walks into it, it plays its animation
// and then a bonus movie through the front end, and is gone for good.
#pragma once

#include "gameplay/game_object.h"

#include <cstddef>

constexpr size_t kMovieNameSize = 48;

class CTV : public GameObject {
public:
    const char* GetClassName() const override { return "CTV"; }
    // The movie's name from the properties and state 1, then the head; the
    // stored form is the head alone.
    bool Load(const std::string& recordName, File* file) override;

    // Takes the movie's name from property 286 (a longer name is cut).
    void ReadMovieName();
    // Holds the player while its own animation ends, then plays the movie.
    void PlayMovie(i32 index);

    char m_movieName[kMovieNameSize] = {};
};

void AITV(i32 index);
