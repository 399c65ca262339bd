// CopyFile through the built module onto a volume that is really full
// (tests/fault_volumes.sh mounts it): a refused copy leaves the destination
// as it was, and once space is freed the same call copies.
#include <doctest.h>

#include <windows.h>

#include <string>

#include "tests/fault_volumes.h"
#include "tests/install_support.h"
#include "tests/method_session.h"
#include "tests/test_files.h"

TEST_CASE("CopyFile onto a full volume answers 0 and leaves the destination as it was") {
    const std::string volume = Utf8Env("COPY_VOLUME");
    Folder dir;
    const std::string content = std::string("copy\0bytes\r\n", 12) + std::string(100000, 'c');
    const std::string source = dir / "source.dat";
    const std::string readOnly = dir / "read-only.dat";
    WriteBytes(FromCodePage(source), content);
    WriteBytes(FromCodePage(readOnly), content, FILE_ATTRIBUTE_READONLY);
    const std::string existing = volume + "\\existing.dat";
    WriteBytes(FromCodePage(existing), "there before");
    const std::wstring filler = FillVolume(FromCodePage(volume), 32 * 1024);

    struct Row {
        const char* name;
        std::string source;
        std::string destination;
        std::string before;  // "<missing>": no destination before the call
    };
    const Row rows[] = {
        {"a new destination", source, volume + "\\copy.dat", "<missing>"},
        // The cut copy takes the source's attributes, which must not keep it.
        {"a read-only source", readOnly, volume + "\\copy.dat", "<missing>"},
        {"an existing destination", source, existing, "there before"},
    };
    Session s;
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        CHECK(s.Call("CopyFile", {S(row.source), S(row.destination)}) == 0);
        CHECK(Summary(ReadBytes(row.destination)) == Summary(row.before));
    }

    REQUIRE(DeleteFileW(filler.c_str()));
    CHECK(s.Call("CopyFile", {S(source), S(volume + "\\copy.dat")}) == 1);
    CHECK(Summary(ReadBytes(volume + "\\copy.dat")) == Summary(content));
    CHECK(ReadBytes(existing) == "there before");
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA((volume + "\\copy.dat").c_str());
    DeleteFileA(existing.c_str());
}
