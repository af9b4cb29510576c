#include "db/prepared_statement_scope.h"

namespace db {

namespace {

thread_local bool scopeActive = false;

} // namespace

PreparedStatementScope::PreparedStatementScope() : m_outer(scopeActive)
{
    scopeActive = true;
}

PreparedStatementScope::~PreparedStatementScope()
{
    scopeActive = m_outer;
}

bool PreparedStatementScope::active()
{
    return scopeActive;
}

} // namespace db
