#pragma once

// The smallest screensaver container the setup programs install: a program
// head for the system, an index, and a design block that shows nothing but
// reads, with incompressible bytes around them so that archives stay large.
#include <QByteArray>
#include <QRandomGenerator>

namespace tlm::test {

enum class FixtureProgram { Linux, Windows };

inline QByteArray programHead(FixtureProgram program)
{
    QByteArray head(0x100, '\0');
    if (program == FixtureProgram::Linux) {
        head.replace(0, 7,
                     "\x7f"
                     "ELF\x02\x01\x01");
        head[16] = 3;    // a shared object
        head[18] = 0x3e; // x86-64
    } else {
        head.replace(0, 2, "MZ");
        head[0x3c] = char(0x80);
        head.replace(0x80, 4, QByteArray("PE\0\0", 4));
        head[0x84] = char(0x64); // AMD64
        head[0x85] = char(0x86);
    }
    return head;
}

inline QByteArray minimalDesignText()
{
    QByteArray text;
    for (const char* line : {"NoneScr=false",
                             "VideoScr=false",
                             "VideoPosX=0",
                             "VideoPosY=0",
                             "HSize=0",
                             "VSize=0",
                             "Pos=0",
                             "ImageScr=false",
                             "ImageWidth=0",
                             "ImageHeight=0",
                             "MaskLoaded=false",
                             "BgEnabled=false",
                             "BgImgCount=0",
                             "Effect=0",
                             "SpeedFg=0",
                             "HStepFg=0",
                             "VStepFg=0",
                             "DiaMeterX=0",
                             "DiaMeterY=0",
                             "CircleCenterNo=0",
                             "CircleCenterEnabled=false",
                             "AudioEnabled=false",
                             "AudioNo=0",
                             "ElipseEnabled=false",
                             "Wizard=false"})
        text += QByteArray(line) + "\r\n";
    return text;
}

inline QByteArray minimalContainer(int seed, FixtureProgram program = FixtureProgram::Linux)
{
    QByteArray bytes(600000, '\0');
    QRandomGenerator random{quint32(seed)};
    for (qsizetype i = 0x100; i < 200000; ++i)
        bytes[i] = char(random.bounded(256));
    bytes.replace(0, 0x100, programHead(program));
    bytes.replace(540000, 21, "ImagePointer=550000\r\n");
    const QByteArray design = minimalDesignText();
    bytes.replace(542000, design.size(), design);
    for (qsizetype i = 550000; i < bytes.size(); ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

} // namespace tlm::test
