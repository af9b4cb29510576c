/* The tag client library's C interface: the eleven calls the station makes
 * to reach the PLC's tags, shared by libwtclient.so and the station's loader.
 * Every call is thread-safe. */
#ifndef WTCLIENT_H
#define WTCLIENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Longest item or server name the station passes, without its zero byte. */
#define WT_NAME_MAX 100
/* Longest text a tagged value carries, without its zero byte. */
#define WT_TEXT_MAX 255

/* Kinds of a tagged value (the variant of the station's calls). */
#define WT_VT_EMPTY 0
#define WT_VT_I4 3
#define WT_VT_R8 5
#define WT_VT_BSTR 8

/* Quality words of a read, as OPC servers report them. */
#define WT_QUALITY_GOOD 0xC0
#define WT_QUALITY_BAD 0x00
#define WT_QUALITY_CONFIG_ERROR 0x04
#define WT_QUALITY_COMM_FAILURE 0x18

typedef struct WTVariant {
    uint16_t vt;   /* WT_VT_* */
    int32_t i4;    /* WT_VT_I4 */
    double r8;     /* WT_VT_R8 */
    char bstr[WT_TEXT_MAX + 1]; /* WT_VT_BSTR: 8-bit text, zero-terminated */
} WTVariant;

/* 100-nanosecond intervals since 1601-01-01 UTC. */
typedef struct WTFileTime {
    uint32_t low;
    uint32_t high;
} WTFileTime;

/* Returns a connection handle, or -1 when the PLC is not reachable. The server
 * name is "host:port/unit" of the PLC; the machine name must be empty. */
int32_t ConnectOPC(const char *machineName, const char *serverName, int32_t enableBuffering);
/* Returns a group handle, or -1. */
int32_t AddOPCGroup(int32_t connection, const char *groupName, int32_t *updateRate, float *deadBand);
/* Number of items the tag map offers, or -1 for an unknown connection. */
int32_t NumberOfOPCItems(int32_t connection);
/* Copies the zero-based item's name, zero-filled to bufferSize; 0, or -1. */
int32_t GetOPCItemName(int32_t connection, int32_t index, char *buffer, int32_t bufferSize);
/* Returns an item handle, or -1 when the tag map or the PLC lacks the item. */
int32_t AddOPCItem(int32_t connection, int32_t group, const char *itemName);
/* 0 with the value, its time stamp and WT_QUALITY_GOOD; -1 with a bad quality
 * and an empty value when the item is unknown or the link failed. */
int32_t ReadOPCItem(int32_t connection, int32_t group, int32_t item, WTVariant *value, WTFileTime *timeStamp,
                    int32_t *quality);
/* The time stamp as days since 1899-12-30 (the OLE date); 0, or -1. */
int32_t ConvertFileTimeToVBDate(const WTFileTime *timeStamp, double *date);
/* Writes a number or a numeric text to a number tag, a text to a text tag;
 * 0, or -1. */
int32_t WriteOPCItem(int32_t connection, int32_t group, int32_t item, const WTVariant *value, int32_t async);
int32_t RemoveOPCItem(int32_t connection, int32_t group, int32_t item);
int32_t RemoveOPCGroup(int32_t connection, int32_t group);
int32_t DisconnectOPC(int32_t connection);

#ifdef __cplusplus
}
#endif

#endif
