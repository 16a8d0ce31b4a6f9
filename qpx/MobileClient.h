#pragma once
// Client of the mobile-entry service: household members record expenses on
// their phones under a mobile key; the program registers keys, checks them
// and fetches the entries stored since an index. Every command is one
// blocking form POST to "<service address>/<command word>" on the caller's
// thread; nothing is kept between calls.
//
// Replies are plain text: "[OK]\n" first on success, otherwise a second
// line "name=code". A spend-history reply carries one entry per line,
// "[key=value\rkey=value\r...]".
//
// The mobile key is a secret of its co-user: it is sent in the request body
// only, and never written to a log or an error text.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <vector>

// One entry fetched from the service.
struct _tagMobileEntry {
    double money = 0; // NaN when the service sent no number (ParseMobileEntry)
    QString memo;
    QString item;     // category text as typed on the phone
    QString date;     // "%d-%02d-%02d", the local calendar date
    QString account;  // account text as typed on the phone
    int index = -1;   // the service's running number of the entry
};

namespace qpx {

// Every command ends within MobileRequestSeconds() (qpx/Config.h) as a
// transport failure, and at once when cancel (may be null) is set by another
// thread; the callers run them off the window's thread.

// Registers a new mobile key for a co-user. True only for an "[OK]" reply.
bool MobileCreateUser(const QString& id, const QString& name, const QString& email, QString& error,
                      const std::atomic<bool>* cancel = nullptr);

// Whether the service knows the key; on true lastIndex is the last entry
// index it holds. An "[OK]" reply without "lastIndex" and a later "=" gives
// false with error unchanged.
bool MobileValidateUser(const QString& id, QString& error, int& lastIndex,
                        const std::atomic<bool>* cancel = nullptr);

// Appends the entries stored after index from to entries (in reply order).
// True for every "[OK]" reply, also one without entries.
bool MobileGetSpendHistory(const QString& id, int from, std::vector<_tagMobileEntry>* entries, QString& error,
                           const std::atomic<bool>* cancel = nullptr);

// One request: POST of body to the command; on success reply holds the whole
// reply as text. A transport failure (no connection, a status other than 200,
// a reply cut short or larger than the in-memory ceiling) gives false and
// "서버에 접속할 수 없거나, 서버에러입니다.\n\ner:%d, httpResponse:%d, lastError=%d"
// in error; no part of such a reply is returned.
bool CallMobileApi(const QString& command, const QByteArray& body, QString& reply, QString& error,
                   const std::atomic<bool>* cancel = nullptr);

// True when the reply begins with "[OK]\n". Otherwise, when its second line
// holds "=" after its first character, error becomes
// "서버응답 에러코드: %d\n" with the number after that "=" (error is left
// alone otherwise).
bool CheckMobileReply(const QString& reply, QString& error);

// The form encoding of a value: UTF-8 bytes; ASCII letters and digits stay,
// a blank becomes "+", every other byte "%XX" (upper-case hex).
QByteArray UrlEncodeUtf8(const QString& text);

// Parses the content of one entry line (between the brackets): pairs
// "key=value", each ended by "\r"; the keys "money", "memo", "item", "date",
// "account" and "index" are read, others ignored, a later pair overrides an
// earlier one. The entry is appended unless its index is below -1. A money
// value too large for a double reads as the largest double of its sign, and
// one that holds no number ("nan", "inf", text) as NaN: the amount rule of
// the review refuses both; neither turns into 0.
void ParseMobileEntry(const QString& pairs, std::vector<_tagMobileEntry>* entries);

// The date text of a "date" value: seconds since 1970-01-01 UTC as the local
// calendar date "%d-%02d-%02d"; empty (a bad date, which the review refuses
// to save like any other) when the moment has no calendar date or its year
// lies outside kMobileFirstYear..kMobileLastYear.
inline constexpr int kMobileFirstYear = 1900;
inline constexpr int kMobileLastYear = 2100;
QString MobileDateText(qint64 seconds);

} // namespace qpx
