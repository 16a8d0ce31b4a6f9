#pragma once
// Password hashes and the protection of the remembered password.
//
// SHA-256 and AES come from OpenSSL. The hash construction (DeriveKey) is the
// program's own and must never change: the ledger files store its results.
// The fixed prefix and salts of the hashes are settings of Sorami.ini [Main]
// whose defaults are the built-in values, so stored hashes keep matching. The
// old fallback of the remembered password's key is a setting too, used only
// to recognise (and drop) values that older builds protected with it.

#include <QByteArray>
#include <QString>

namespace sorami {

// Built-in values (the defaults of the settings below).
inline constexpr const char* kDefaultPasswordPrefix = "{3D1F0A72-95E6-4C3B-8A2D-E17B90F4A5C6}";
inline constexpr const char* kDefaultPasswordSalt = "5D8A1C37";     // 4 bytes, hexadecimal
inline constexpr const char* kDefaultUserPasswordSalt = "A2E4961B"; // 4 bytes, hexadecimal
inline constexpr int kDefaultMachineKeyFallback = 0x2F6B91D4;

// The settings ([Main] "passwordPrefix", "passwordSalt", "userPasswordSalt",
// "machineKeyFallback"); a salt that is not valid hexadecimal falls back to
// the built-in one.
QString PasswordPrefix();
QByteArray PasswordSalt();
QByteArray UserPasswordSalt();
int MachineKeyFallback();

// The password form stored in ledger files: DeriveKey over the prefix and
// the password (UTF-16LE), 101 rounds, as 64 upper-case hexadecimal digits.
QString HashPassword(const QString& password);
// The legacy form: DeriveKey over the text (user id + password) with its own
// salt, 101 rounds, as hexadecimal.
QString HashUserPassword(const QString& text);

// The program's iterated salted key derivation on SHA-256 (neither PBKDF2 nor
// HMAC): 32 bytes.
QByteArray DeriveKey(const QByteArray& password, const QByteArray& salt, int rounds);
// SHA-256 (FIPS 180-4).
QByteArray ComputeSha256(const QByteArray& data);

// AES in CBC mode with a zero initialisation vector and no padding; key of
// 16, 24 or 32 bytes; the input a multiple of 16 bytes. False on any failure.
bool AesCryptBuffer(bool encrypt, const QByteArray& key, const QByteArray& input, QByteArray& output);

// "%02X" per byte.
QString BytesToHex(const QByteArray& bytes);
// Pairs of hexadecimal digits into bytes (a pair that is not hexadecimal
// gives the value of its valid leading part). False for an odd number of
// digits or more than capacity bytes.
bool HexToBytes(const QString& hex, QByteArray& bytes, int capacity);

// The remembered password: AES-256 under a key made from keyText (the user
// id) and a random secret of this user (config folder "machine.key", 0600,
// made on first use). Without that secret there is no key (MakeMachineKey
// gives an empty array): Encrypt then fails and Decrypt reads nothing.
// Encrypt gives hexadecimal text, or an empty text on failure (also for texts
// longer than 510 characters); Decrypt the text back, or an empty text when
// the text was not made under this key.
QString EncryptWithMachineKey(const QString& keyText, const QString& plainText);
QString DecryptWithMachineKey(const QString& keyText, const QString& hexText);
QByteArray MakeMachineKey(const QString& keyText);
// Whether this user's secret can be read or made.
bool UserSecretAvailable();
// Whether hexText was made under the old fallback key (the setting
// "machineKeyFallback" in place of the secret), which Sorami.ini alone
// unlocks: such a value is never used, only recognised to be removed.
bool IsFallbackProtected(const QString& keyText, const QString& hexText);

namespace detail {
// One SHA-256 compression of block (64 bytes) into state (32 bytes), the
// state's eight words read and written little-endian: DeriveKey's step C.
void Sha256CompressLe(unsigned char state[32], const unsigned char block[64]);
// The per-user secret (32 bytes), made when missing; empty when it can be
// neither read nor made.
QByteArray UserSecret();
// The key older builds used when the secret could not be made.
QByteArray FallbackKey(const QString& keyText);
} // namespace detail

} // namespace sorami
