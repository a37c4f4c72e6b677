// The single-instance rule: a lock file named after the instance key in the
// system's temporary folder. Whoever holds it is the running instance; a
// lock left by a process that died is taken over.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

class TSingleInstance {
public:
    explicit TSingleInstance(const QString& key);
    // True when this process now holds the lock; false when another holds it
    // (or the lock cannot be made at all).
    bool Acquire();
    bool Failed() const { return failed_; }

    static QString LockPath(const QString& key);

private:
    std::unique_ptr<QLockFile> lock_;
    bool failed_ = false;
};
