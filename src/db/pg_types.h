#pragma once

// Built-in type OIDs of PostgreSQL (stable across versions, see pg_type.dat).
namespace db::pg {

constexpr unsigned int BoolOid = 16;
constexpr unsigned int ByteaOid = 17;
constexpr unsigned int CharOid = 18;
constexpr unsigned int NameOid = 19;
constexpr unsigned int Int8Oid = 20;
constexpr unsigned int Int2Oid = 21;
constexpr unsigned int Int4Oid = 23;
constexpr unsigned int TextOid = 25;
constexpr unsigned int OidOid = 26;
constexpr unsigned int Float4Oid = 700;
constexpr unsigned int Float8Oid = 701;
constexpr unsigned int BpcharOid = 1042;
constexpr unsigned int VarcharOid = 1043;
constexpr unsigned int DateOid = 1082;
constexpr unsigned int TimestampOid = 1114;
constexpr unsigned int TimestamptzOid = 1184;
constexpr unsigned int NumericOid = 1700;

inline bool isInteger(unsigned int oid)
{
    return oid == Int8Oid || oid == Int2Oid || oid == Int4Oid || oid == OidOid;
}

inline bool isNumber(unsigned int oid)
{
    return isInteger(oid) || oid == Float4Oid || oid == Float8Oid || oid == NumericOid;
}

} // namespace db::pg
