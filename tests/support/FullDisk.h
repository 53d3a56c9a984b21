// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>

// Disks that fill up, for the cases of a full disk.
namespace FullDisk {

// A small file system of its own, mounted at a folder: a tmpfs in a mount
// namespace that the calling thread of the test, and the processes it
// starts, share with nobody. No other process sees it, a test that runs
// beside it cannot meet it, and it goes with the test process whatever
// happens. Only root may mount.
class SmallDisk {
public:
    // A disk of `bytes` at the empty folder `folder`; null, with the reason
    // in `why`, where none can be mounted.
    static std::unique_ptr<SmallDisk> mount(const QString& folder, qint64 bytes, QString* why = nullptr);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const QString& folder() const { return m_folder; }
    // Takes every byte left with one file, ".filler": a write that needs
    // one block more fails with ENOSPC. False when it could not.
    bool fill();
    // Gives the bytes back.
    bool makeRoom();

private:
    explicit SmallDisk(const QString& folder) : m_folder(folder) {}
    QString fillerPath() const;

    QString m_folder;
};

// While it lives, no file this process writes may grow past `bytes`: the
// write fails with EFBIG instead of the signal ending the process. Keep it
// short: every file written meanwhile is held to it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set.
    bool holds() const { return m_holds; }

private:
    bool m_holds = false;
    unsigned long long m_before = 0;
    void (*m_handler)(int) = nullptr;
};

// A folder whose disk fills up and empties when a test says: a small file
// system of its own where one can be mounted, else a limit on the size of
// the files this process writes (anything over `limit` bytes fails).
class Filling {
public:
    enum class Way { FileSystem, SizeLimit };
    static constexpr Way ways[] = {Way::FileSystem, Way::SizeLimit};
    static const char* nameOf(Way way);

    // `folder` (empty) set up for one way; null, with the reason in `why`,
    // where that way is not open here.
    static std::unique_ptr<Filling> at(Way way, const QString& folder, QString* why = nullptr,
                                       qint64 limit = 4096);
    // at(), or null after a line in the test's output that says why this
    // way is skipped here.
    static std::unique_ptr<Filling> orSkipped(Way way, const QString& folder);

    // From now on, a write of more than the limit fails (every write that
    // needs a block more on a file system of its own).
    bool fill();
    bool makeRoom();

private:
    Filling() = default;

    std::unique_ptr<SmallDisk> m_disk;
    qint64 m_limit = 0;
    std::unique_ptr<FileSizeLimit> m_held;
};

} // namespace FullDisk
