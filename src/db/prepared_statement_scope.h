#pragma once

namespace db {

// Marks a stretch of work that runs the same statements over and over (the
// per-box path of a station). While a scope lives on a thread, every
// db::Query that thread runs is prepared once per connection, found again by
// its text, and afterwards only bound and executed. Statements run once (at
// start-up or by an operator action) run outside any scope and stay as they
// are, so the connection keeps no statement it will not see again.
class PreparedStatementScope {
public:
    PreparedStatementScope();
    ~PreparedStatementScope();

    PreparedStatementScope(const PreparedStatementScope &) = delete;
    PreparedStatementScope &operator=(const PreparedStatementScope &) = delete;

    // Whether a scope lives on the calling thread.
    static bool active();

private:
    bool m_outer;
};

} // namespace db
