// The copy that leaves no partial file (rt::CopyNewFile), through the module's
// CopyFile with the platform's answers faked in its import table: what each
// answer makes of the destination and of the result.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/method_fakes.h"
#include "tests/method_session.h"

namespace {

// The calls of one CopyFile, with the platform's answers set by the row: what
// was there before, how the copy ended, the sizes it left. A destination the
// copy did not make must never be reset or deleted.
struct CopyFake : Live<CopyFake> {
    // The defaults describe an absent destination and a copy that fails on a full disk. The test
    // overwrites each of them per row except sourceSize, which stays 100, so a row's copySize of
    // 60 is a short copy and 100 a whole one.
    DWORD destinationAttributes = INVALID_FILE_ATTRIBUTES;
    DWORD attributesError = ERROR_FILE_NOT_FOUND;
    BOOL copyResult = FALSE;
    DWORD copyError = ERROR_DISK_FULL;
    DWORD sourceSize = 100, copySize = 100;
    std::vector<std::string> calls;

    typedef HANDLE(WINAPI* FindFirstFn)(const char*, WIN32_FIND_DATAA*);
    // Declared after the data above because members are constructed in order: the answers and the
    // call list exist before the first fake is set up.
    Inject<DWORD(WINAPI*)(const char*)> query{"kernel32.dll", "GetFileAttributesA", Query};
    Inject<BOOL(WINAPI*)(const char*, const char*, BOOL)> copy{"kernel32.dll", "CopyFileA", Copy};
    Inject<FindFirstFn> find{"kernel32.dll", "FindFirstFileA", Find};
    Inject<BOOL(WINAPI*)(HANDLE)> close{"kernel32.dll", "FindClose", Close};
    Inject<BOOL(WINAPI*)(const char*, DWORD)> reset{"kernel32.dll", "SetFileAttributesA", Reset};
    Inject<BOOL(WINAPI*)(const char*)> remove{"kernel32.dll", "DeleteFileA", Delete};

    // The fakes are static because an import takes a plain function pointer with no object behind
    // it; they reach the row's answers and the call list through current.
    static DWORD WINAPI Query(const char* path) {
        current->calls.push_back(std::string("GetFileAttributesA ") + path);
        // Set after the call is logged, since building the string allocates memory and could
        // change the last error.
        SetLastError(current->attributesError);
        return current->destinationAttributes;
    }
    static BOOL WINAPI Copy(const char* source, const char* destination, BOOL failIfExists) {
        // The flag is part of the logged text, so a copy that was allowed to overwrite would not
        // match the expected call.
        current->calls.push_back(std::string("CopyFileA ") + source + " " + destination +
                                 (failIfExists ? " fail-if-exists" : ""));
        SetLastError(current->copyError);
        return current->copyResult;
    }
    static HANDLE WINAPI Find(const char* path, WIN32_FIND_DATAA* found) {
        current->calls.push_back(std::string("FindFirstFileA ") + path);
        *found = {};
        // The path alone picks the size: a name containing "target" gets copySize, any other
        // sourceSize. The test's two file names depend on this. The high half of the size stays
        // zero.
        found->nFileSizeLow = std::string(path).find("target") != std::string::npos ? current->copySize
                                                                                     : current->sourceSize;
        // Neither null nor INVALID_HANDLE_VALUE, so the search counts as successful; Close
        // compares against the same value.
        return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x5EA));
    }
    static BOOL WINAPI Close(HANDLE search) {
        // A handle that Find did not give out is logged as "FindClose ?", which no expected list
        // contains.
        current->calls.push_back(search == reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x5EA)) ? "FindClose"
                                                                                                 : "FindClose ?");
        return TRUE;
    }
    static BOOL WINAPI Reset(const char* path, DWORD attributes) {
        current->calls.push_back(std::string("SetFileAttributesA ") + path + " " + std::to_string(attributes));
        return TRUE;
    }
    static BOOL WINAPI Delete(const char* path) {
        current->calls.push_back(std::string("DeleteFileA ") + path);
        return TRUE;
    }
};

}  // namespace

TEST_CASE("a refused copy removes the destination only when that copy made it") {
    const std::string a = "C:\\no\\source.dat", b = "C:\\no\\target.dat";
    const std::string query = "GetFileAttributesA " + b, copy = "CopyFileA " + a + " " + b + " fail-if-exists";
    const std::vector<std::string> sizes = {"FindFirstFileA " + a, "FindClose", "FindFirstFileA " + b, "FindClose"};
    // 128 is FILE_ATTRIBUTE_NORMAL. The attributes are reset before the deletion because
    // DeleteFileA refuses a read-only file.
    const std::vector<std::string> removal = {"SetFileAttributesA " + b + " 128", "DeleteFileA " + b};
    // Takes the first list by value and returns the extended copy, so calls can be nested: query
    // and copy, then sizes, then removal give 2 + 4 + 2 = 8 calls.
    const auto then = [](std::vector<std::string> first, const std::vector<std::string>& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    struct Row {
        std::string name;
        DWORD attributes, attributesError;
        BOOL copyResult;
        DWORD copyError, copySize;
        std::vector<std::string> calls;
        int32_t answer;
    };
    // Removal is expected in two cases: the query found nothing and the copy then failed for a
    // reason other than an existing file, or the copy succeeded but came out short. Where the copy
    // itself fails, no sizes are read, so copySize has no effect there.
    const Row rows[] = {
        {"nothing there, the disk fills up", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND, FALSE, ERROR_DISK_FULL,
         0, then({query, copy}, removal), 0},
        // Another program made the file between the two calls: it is theirs.
        {"made meanwhile: file exists", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND, FALSE, ERROR_FILE_EXISTS, 0,
         {query, copy}, 0},
        {"made meanwhile: already exists", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND, FALSE,
         ERROR_ALREADY_EXISTS, 0, {query, copy}, 0},
        {"there but not visible", INVALID_FILE_ATTRIBUTES, ERROR_ACCESS_DENIED, FALSE, ERROR_ACCESS_DENIED, 0,
         {query, copy}, 0},
        {"there before", FILE_ATTRIBUTE_ARCHIVE, ERROR_SUCCESS, FALSE, ERROR_FILE_EXISTS, 0, {query, copy}, 0},
        // A copy reported made but shorter than its source was cut short.
        {"made, cut short", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND, TRUE, ERROR_SUCCESS, 60,
         then(then({query, copy}, sizes), removal), 0},
        {"made whole", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND, TRUE, ERROR_SUCCESS, 100,
         then(then({query, copy}, sizes), {"SetFileAttributesA " + b + " 128"}), 1},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // A new fake per row starts with an empty call list. It is declared before the session, so
        // it is destroyed after it.
        CopyFake fake;
        fake.destinationAttributes = row.attributes;
        fake.attributesError = row.attributesError;
        fake.copyResult = row.copyResult;
        fake.copyError = row.copyError;
        fake.copySize = row.copySize;
        Session s;
        CHECK(s.Call("CopyFile", {S(a), S(b)}) == row.answer);
        // Compares the whole list, so an extra, missing or reordered call fails the row even when
        // the answer is right.
        CHECK(fake.calls == row.calls);
    }
}
