#pragma once
// Runs a piece of a test in a forked child process, so that what it does to
// its process (a file-size limit, a crash, a kill) stays there. The child
// hands back one text; the parent gets it once the child has ended.
//
//     const QString out = sorami::test::RunInChild([&] {
//         return IniWriteString(file, "Main", "a", big) ? u"saved"_s : u"refused"_s;
//     }, 1024);   // every write beyond 1024 bytes of a file fails (EFBIG)
//     EXPECT_EQ(out, u"refused"_s);

#include <QString>

#include <functional>

namespace sorami::test {

// Forks; the child ignores SIGXFSZ, limits the size of the files it writes
// to fileSizeLimit bytes (RLIMIT_FSIZE; no limit when negative), runs body and
// leaves without running destructors or exit handlers. Returns body's text,
// or "<child died: ...>" when the child did not come back normally.
QString RunInChild(const std::function<QString()>& body, long long fileSizeLimit = -1);

} // namespace sorami::test
