/*
 * Derives the stored password hashes and encrypts the remembered password. Both password hashes
 * turn their text into UTF-16LE and run DeriveKey, each with its own salt. The remembered password
 * takes a separate path: UserSecret reads or creates a 32-byte file, KeyFromSecret mixes it with
 * the key text, and AesCryptBuffer works on the padded text, which is stored as hexadecimal.
 * PlainText checks the very padding that EncryptWithMachineKey writes, so the two must change
 * together. Failures mostly come back as false or an empty value.
 */
#include "core/Crypto.h"

#include "core/DataFolder.h"
#include "core/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

// ---- settings ---------------------------------------------------------------

namespace {
// Checks each digit itself, because HexToBytes accepts a bad digit and gives a partial value. An
// empty, odd-length, non-hexadecimal or over-long setting yields def instead.
QByteArray SaltSetting(const char* key, const char* def)
{
    const QString text = GetIniString(u"Main"_s, QString::fromLatin1(key), QString::fromLatin1(def));
    QByteArray bytes;
    bool valid = !text.isEmpty() && text.size() % 2 == 0;
    for (QChar c : text)
        valid = valid && u"0123456789abcdefABCDEF"_s.contains(c);
    if (!valid || !HexToBytes(text, bytes, 1024))
        HexToBytes(QString::fromLatin1(def), bytes, 1024);
    return bytes;
}
} // namespace

QString PasswordPrefix()
{
    return GetIniString(u"Main"_s, u"passwordPrefix"_s,
                        QString::fromLatin1(kDefaultPasswordPrefix));
}

QByteArray PasswordSalt() { return SaltSetting("passwordSalt", kDefaultPasswordSalt); }

QByteArray UserPasswordSalt() { return SaltSetting("userPasswordSalt", kDefaultUserPasswordSalt); }

int MachineKeyFallback()
{
    return GetIniInt(u"Main"_s, u"machineKeyFallback"_s, kDefaultMachineKeyFallback);
}

// ---- SHA-256 and the key derivation ---------------------------------------------

QByteArray ComputeSha256(const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), out, &len, EVP_sha256(), nullptr) != 1 || len != 32)
        return QByteArray(32, '\0'); // cannot happen with a working library
    return QByteArray(reinterpret_cast<const char*>(out), 32);
}

namespace detail {

namespace {
// One word for each round of Sha256CompressLe. A changed digit would change the derived keys, and
// stored hashes would no longer match.
constexpr quint32 K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
inline quint32 Rotr(quint32 x, int n) { return (x >> n) | (x << (32 - n)); }
} // namespace

// Works on the caller's state and adds no length padding, unlike ComputeSha256; DeriveKey needs
// this bare step to start from a state of its own.
void Sha256CompressLe(unsigned char state[32], const unsigned char block[64])
{
    quint32 h[8];
    // State words are little-endian, block words below big-endian: the bytes 01 00 00 00 read as 1
    // here and as 0x01000000 there.
    for (int i = 0; i < 8; ++i)
        h[i] = quint32(state[4 * i]) | quint32(state[4 * i + 1]) << 8 | quint32(state[4 * i + 2]) << 16 |
               quint32(state[4 * i + 3]) << 24;
    quint32 w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = quint32(block[4 * i]) << 24 | quint32(block[4 * i + 1]) << 16 | quint32(block[4 * i + 2]) << 8 |
               quint32(block[4 * i + 3]);
    // Each new word needs those 2, 7, 15 and 16 places back, so the loop must run upwards. The
    // sums are meant to wrap at 32 bits.
    for (int i = 16; i < 64; ++i) {
        const quint32 s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const quint32 s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    quint32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
        const quint32 S1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        const quint32 ch = (e & f) ^ (~e & g);
        const quint32 t1 = hh + S1 + ch + K[i] + w[i];
        const quint32 S0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        const quint32 maj = (a & b) ^ (a & c) ^ (b & c);
        const quint32 t2 = S0 + maj;
        // The order matters: each word is copied on before the next line overwrites it.
        hh = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const quint32 add[8] = {a, b, c, d, e, f, g, hh};
    for (int i = 0; i < 8; ++i) {
        const quint32 v = h[i] + add[i];
        state[4 * i] = uchar(v);
        state[4 * i + 1] = uchar(v >> 8);
        state[4 * i + 2] = uchar(v >> 16);
        state[4 * i + 3] = uchar(v >> 24);
    }
}

} // namespace detail

// The start block b is the password's hash xored once with 0x36 and once with 0x5C. Each round
// hashes salt and counter into x, compresses b into x, hashes x into y and compresses b into y; x
// and y then form the next b. The key is the hash of the last b.
QByteArray DeriveKey(const QByteArray& password, const QByteArray& salt, int rounds)
{
    const QByteArray k = ComputeSha256(password);
    unsigned char b[64];
    for (int i = 0; i < 32; ++i) {
        b[i] = uchar(k[i]) ^ 0x36;
        b[32 + i] = uchar(k[i]) ^ 0x5C;
    }
    // The four bytes after the salt hold the round counter, high byte first: round 1 hashes the
    // salt followed by 00 00 00 01.
    QByteArray u = salt + QByteArray(4, '\0');
    quint32 counter = 0;
    for (int r = 0; r < rounds; ++r) {
        ++counter;
        const qsizetype n = u.size();
        u[n - 4] = char(counter >> 24);
        u[n - 3] = char(counter >> 16);
        u[n - 2] = char(counter >> 8);
        u[n - 1] = char(counter);
        QByteArray x = ComputeSha256(u);
        detail::Sha256CompressLe(reinterpret_cast<unsigned char*>(x.data()), b);
        QByteArray y = ComputeSha256(x);
        detail::Sha256CompressLe(reinterpret_cast<unsigned char*>(y.data()), b);
        // b changes only now, because both compressions of a round must use the same block.
        std::memcpy(b, x.constData(), 32);
        std::memcpy(b + 32, y.constData(), 32);
    }
    return ComputeSha256(QByteArray(reinterpret_cast<const char*>(b), 64));
}

namespace {
// Writes the low byte first whatever the machine's byte order, and adds no terminator: U+AC00
// becomes 00 AC.
QByteArray Utf16Le(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}
} // namespace

QString HashPassword(const QString& password)
{
    return BytesToHex(DeriveKey(Utf16Le(PasswordPrefix() + password), PasswordSalt(), 101));
}

QString HashUserPassword(const QString& text)
{
    return BytesToHex(DeriveKey(Utf16Le(text), UserPasswordSalt(), 101));
}

// ---- hexadecimal --------------------------------------------------------------

QString BytesToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

bool HexToBytes(const QString& hex, QByteArray& bytes, int capacity)
{
    // An empty text passes and gives no bytes. On failure bytes is left as it was.
    if (hex.size() % 2 != 0 || hex.size() / 2 > capacity)
        return false;
    QByteArray out;
    out.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (qsizetype j = i; j < i + 2; ++j) {
            // isDigit also accepts digits of other scripts, hence the limit to ASCII.
            const int d = QChar(hex[j]).isDigit() && hex[j].unicode() < 128 ? hex[j].unicode() - '0'
                          : (hex[j] >= u'a' && hex[j] <= u'f') ? hex[j].unicode() - 'a' + 10
                          : (hex[j] >= u'A' && hex[j] <= u'F') ? hex[j].unicode() - 'A' + 10
                                                              : -1;
            // A bad digit ends its pair but not the conversion: "4G" gives 4 and "G4" gives 0.
            if (d < 0)
                break;
            v = v * 16 + d;
        }
        out.append(char(v));
    }
    bytes = out;
    return true;
}

// ---- AES ----------------------------------------------------------------------

bool AesCryptBuffer(bool encrypt, const QByteArray& key, const QByteArray& input, QByteArray& output)
{
    const EVP_CIPHER* cipher = nullptr;
    switch (key.size()) {
    case 16:
        cipher = EVP_aes_128_cbc();
        break;
    case 24:
        cipher = EVP_aes_192_cbc();
        break;
    case 32:
        cipher = EVP_aes_256_cbc();
        break;
    default:
        return false;
    }
    if (input.size() % 16 != 0)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    const unsigned char iv[16] = {};
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), iv,
                          encrypt ? 1 : 0) != 1)
        return false;
    // Callers pad the text themselves. With OpenSSL's padding on, encryption would add a block and
    // decryption would refuse text that lacks it.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // EVP_CipherUpdate may need up to a block of room beyond the input; the size is cut to the
    // real length below.
    QByteArray out(input.size() + 16, '\0');
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n1,
                         reinterpret_cast<const unsigned char*>(input.constData()), int(input.size())) != 1)
        return false;
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) != 1)
        return false;
    out.resize(n1 + n2);
    output = out;
    return true;
}

// ---- the remembered password ----------------------------------------------------

namespace detail {

QByteArray UserSecret()
{
    const QString path = GetConfigFilePath(u"machine.key"_s);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // Asks for more than 32 bytes so that a file that is too long counts as damaged instead of
        // being cut to fit.
        const QByteArray s = existing.read(64);
        if (s.size() == 32)
            return s;
        // A damaged secret protects nothing: replace it (what it protected
        // cannot be read back either way).
        existing.close();
        if (!QFileInfo(path).isFile() || !QFile::remove(path))
            return {};
    } else if (QFile::exists(path)) {
        // The file exists but cannot be opened. It is left alone, since a new secret would make
        // what the old one protects unreadable.
        return {};
    }
    // Made in a temporary file and linked into place, so that two processes
    // starting at once end up with the same secret.
    unsigned char random[32];
    if (RAND_bytes(random, sizeof random) != 1)
        return {};
    // Lies in the same folder as the final file, because a hard link cannot cross file systems.
    const QByteArray tmp = QFile::encodeName(path + u"."_s + QUuid::createUuid().toString(QUuid::Id128));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    // Synced before it gets its final name, so that name does not point to unwritten contents.
    const bool written = ::write(fd, random, sizeof random) == ssize_t(sizeof random) && ::fsync(fd) == 0;
    ::close(fd);
    // link fails if the name already exists, so the first process wins. The result needs no check:
    // the file is read back below, whoever made it.
    if (written)
        ::link(tmp.constData(), QFile::encodeName(path).constData());
    ::unlink(tmp.constData());
    QFile made(path);
    if (!made.open(QIODevice::ReadOnly))
        return {};
    const QByteArray s = made.read(64);
    return s.size() == 32 ? s : QByteArray();
}

} // namespace detail

namespace {
// Xors the key text and the secret into 32 zero bytes. At two bytes a character, only the first 16
// characters of keyText count; a shorter text or secret leaves the remaining bytes unchanged by
// it.
QByteArray KeyFromSecret(const QString& keyText, const QByteArray& secret)
{
    QByteArray key(32, '\0');
    const QByteArray k = Utf16Le(keyText.left(32));
    for (int i = 0; i < 32 && i < k.size(); ++i)
        key[i] = char(key[i] ^ k[i]);
    for (int i = 0; i < 32 && i < secret.size(); ++i)
        key[i] = char(key[i] ^ secret[i]);
    return key;
}

// The text of a decrypted block run: UTF-16LE, one zero terminator, then
// zeros up to the block EncryptWithMachineKey pads to. Anything else was not
// made under this key: false.
bool PlainText(const QByteArray& plain, QString& out)
{
    out.clear();
    qsizetype end = -1;
    for (qsizetype i = 0; i + 1 < plain.size(); i += 2) {
        const char16_t c = char16_t(uchar(plain[i]) | (uchar(plain[i + 1]) << 8));
        if (c == 0) {
            end = i;
            break;
        }
        out.append(QChar(c));
    }
    // end is the terminator's byte offset, and the length must be what the padding rule gives for
    // it: 3 characters put end at 6 and need 16 bytes, 7 put it at 14 and need 32.
    if (end < 0 || plain.size() != ((end + 2) / 16 + 1) * 16)
        return false;
    for (qsizetype i = end; i < plain.size(); ++i)
        if (plain[i] != 0)
            return false;
    return true;
}

bool Decrypt(const QByteArray& key, const QString& hexText, QString& out)
{
    out.clear();
    QByteArray bytes, plain;
    if (key.isEmpty() || hexText.isEmpty() || !HexToBytes(hexText, bytes, 1024)
        || !AesCryptBuffer(false, key, bytes, plain) || !PlainText(plain, out)) {
        // PlainText may have filled out before it refused, so a failed call must clear it again.
        out.clear();
        return false;
    }
    return true;
}
} // namespace

bool UserSecretAvailable() { return !detail::UserSecret().isEmpty(); }

QByteArray MakeMachineKey(const QString& keyText)
{
    // Never a key built into the program: without this user's secret there
    // is no key, and nothing is remembered.
    const QByteArray secret = detail::UserSecret();
    if (secret.isEmpty())
        return {};
    return KeyFromSecret(keyText, secret);
}

QString EncryptWithMachineKey(const QString& keyText, const QString& plainText)
{
    QByteArray m = Utf16Le(plainText);
    m.append(2, '\0');
    // A length that is already a multiple of 16 gets a whole further block: 5 characters make 12
    // bytes, padded to 16, but 7 make 16, padded to 32.
    const qsizetype padded = (m.size() / 16 + 1) * 16;
    // Matches the capacity Decrypt gives HexToBytes. 510 characters make 1022 bytes, padded to
    // 1024; 511 would need 1040.
    if (padded > 1024)
        return {};
    m.append(padded - m.size(), '\0');
    const QByteArray key = MakeMachineKey(keyText);
    QByteArray cipher;
    if (key.isEmpty() || !AesCryptBuffer(true, key, m, cipher))
        return {};
    return BytesToHex(cipher);
}

QString DecryptWithMachineKey(const QString& keyText, const QString& hexText)
{
    QString out;
    // The result is not needed, as Decrypt leaves out empty on failure. A stored empty text
    // therefore looks the same as a failure.
    Decrypt(MakeMachineKey(keyText), hexText, out);
    return out;
}

bool IsFallbackProtected(const QString& keyText, const QString& hexText)
{
    QString ignored;
    return Decrypt(detail::FallbackKey(keyText), hexText, ignored);
}

namespace detail {
QByteArray FallbackKey(const QString& keyText)
{
    // The setting's decimal digits take the secret's place as UTF-16LE text: 12 would give the
    // bytes 31 00 32 00.
    return KeyFromSecret(keyText, Utf16Le(QString::number(MachineKeyFallback()).left(32)));
}
} // namespace detail

} // namespace sorami
