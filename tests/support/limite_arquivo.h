#pragma once

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace testsupport {

// Files of this process may not grow past `bytes` while it lives: a full
// disk, as an ordinary user meets it. A write past the limit fails with
// "File too large" (EFBIG) instead of ending the process.
class LimiteArquivo {
public:
    explicit LimiteArquivo(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_anterior);
        m_sinal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = m_anterior;
        limite.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limite) != 0)
            ADD_FAILURE() << "the file size limit could not be set";
    }
    ~LimiteArquivo()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_anterior);
        std::signal(SIGXFSZ, m_sinal);
    }
    LimiteArquivo(const LimiteArquivo &) = delete;
    LimiteArquivo &operator=(const LimiteArquivo &) = delete;

private:
    rlimit m_anterior{};
    void (*m_sinal)(int) = SIG_DFL;
};

} // namespace testsupport
