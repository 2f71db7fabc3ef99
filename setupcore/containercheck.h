#pragma once

#include "scenecore/containerindex.h"
#include "setupcore/plainname.h"

#include <string>
#include <vector>

// What a setup program installs must be a screensaver container: an engine
// the system runs, then a readable index and design block.
namespace tlm::setupcore {

// Takes the screensaver's bytes as they are unpacked and says, as early as
// it can, that they are no container, so that a large file of anything
// else is not read to its end. It keeps only what the reader reads: the
// engine, index and design, and the first bytes at each place the index
// names.
class TContainerCheck {
public:
    explicit TContainerCheck(SetupSystem system);

    // False once the bytes so far can't begin a container (see problem()).
    bool add(const char* data, size_t size);
    // Empty when all the bytes given make a container the engine reads.
    std::string finish();
    const std::string& problem() const { return m_problem; }
    // The design read by finish(), its texts included.
    const scene::TSceneDesign& design() const { return m_design; }

    // The bytes kept, read as the whole file.
    class TKeptBytes;

private:
    bool checkEngine();
    void notePlacesOfEntries();
    void keepPieces(const char* data, size_t size);

    struct TPiece {
        long long offset = 0;
        std::string bytes;
    };
    SetupSystem m_system;
    std::string m_head; // the bytes before the payload
    long long m_size = 0;
    std::vector<TPiece> m_pieces;
    std::string m_problem;
    scene::TSceneDesign m_design;
    bool m_engineChecked = false;
};

// The same check over a whole file's bytes.
std::string containerProblem(const std::string& bytes, SetupSystem system);

} // namespace tlm::setupcore
