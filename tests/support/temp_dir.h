// A fresh directory for one test's files, removed with everything in it at the end.
#ifndef TARNWELL_TEMP_DIR_H
#define TARNWELL_TEMP_DIR_H

#include <string>

class TempDir {
   public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

   private:
    std::string path_;
};

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

#endif
