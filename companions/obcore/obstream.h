// Typed stream I/O (little-endian on the wire, checked) and document/save versions.
#pragma once

#include "vexa/platform/windows.h"

// Every reader and writer takes a byte count that must be a whole number of elements
// (else E_INVALIDARG) and transfers all of it or fails: a short transfer answers
// STG_E_READFAULT / STG_E_WRITEFAULT, a failing stream its own HRESULT. `bytesDone` may be
// null; it receives the bytes actually moved. On a failed read the destination's contents
// are unspecified; ObStreamReadValue keeps its out value instead.
//
// Wire widths: short 2, int/LONG 4, ULONG/DWORD 4, double 8 (IEEE), char 1, unsigned char 1,
// bool 1 (0 or 1; any non-zero byte reads as true), wchar_t 4, GUID 16 (Data1, Data2, Data3
// little-endian, then the 8 bytes of Data4).
HRESULT ObStreamWrite(IStream* stream, const short* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamWrite(IStream* stream, const int* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamWrite(IStream* stream, const unsigned int* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamWrite(IStream* stream, const double* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamWrite(IStream* stream, const char* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamWrite(IStream* stream, const unsigned char* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamWrite(IStream* stream, const bool* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamWrite(IStream* stream, const wchar_t* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamWrite(IStream* stream, const GUID* values, ULONG byteCount, ULONG* bytesDone);

HRESULT ObStreamRead(IStream* stream, short* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamRead(IStream* stream, int* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamRead(IStream* stream, unsigned int* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamRead(IStream* stream, double* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamRead(IStream* stream, char* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamRead(IStream* stream, unsigned char* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamRead(IStream* stream, bool* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamRead(IStream* stream, wchar_t* values, ULONG byteCount, ULONG* bytesDone);
HRESULT ObStreamRead(IStream* stream, GUID* values, ULONG byteCount, ULONG* bytesDone);

// `long` is 8 bytes here while stored formats keep 4-byte longs: passing one must not
// compile. Use LONG/ULONG (4 bytes).
HRESULT ObStreamWrite(IStream*, const long*, ULONG, ULONG*) = delete;
HRESULT ObStreamWrite(IStream*, const unsigned long*, ULONG, ULONG*) = delete;
HRESULT ObStreamRead(IStream*, long*, ULONG, ULONG*) = delete;
HRESULT ObStreamRead(IStream*, unsigned long*, ULONG, ULONG*) = delete;

template <class T>
HRESULT ObStreamWriteValue(IStream* stream, const T& value) {
  return ObStreamWrite(stream, &value, static_cast<ULONG>(sizeof(T)), nullptr);
}

// Reads one element; `value` changes only when the whole element arrived.
template <class T>
HRESULT ObStreamReadValue(IStream* stream, T& value) {
  T temp{};
  HRESULT hr = ObStreamRead(stream, &temp, static_cast<ULONG>(sizeof(T)), nullptr);
  if (SUCCEEDED(hr)) value = temp;
  return hr;
}

// Document versions: the release whose format a stream is written in or read from.
enum kovaVemoraVersion {
  kovaVemoraVersion0 = 0,
  kovaVemoraVersion1 = 1,
  kovaVemoraVersion2 = 2,
  kovaVemoraVersion3 = 3,
  kovaVemoraVersionCurrent = 3
};

// A stream that does not say (no IVxDocumentVersion, or the platform's default) is current;
// a version above current is current, a negative one is 0. A null stream is current.
kovaVemoraVersion ObStreamGetDocumentVersion(IStream* stream);
// E_POINTER for a null stream, E_NOINTERFACE when the stream carries no version.
HRESULT ObStreamSetDocumentVersion(IStream* stream, kovaVemoraVersion version);

// The stream version a class writes for a document version: table[documentVersion] with the
// index clamped into [0, entryCount - 1]. An empty or null table answers 0.
short ObStreamGetSaveVersion(LONG documentVersion, LONG entryCount, const short* table);
