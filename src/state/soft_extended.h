// The x87 80-bit extended format in software: a 64-bit significand with an
// explicit leading bit, a 15-bit exponent, round-to-nearest-even for + - * /
// and for the conversion to double, gradual underflow and overflow to
// infinity, as the x87 unit does with its precision set to 64 bits. Where
// Extended is not that format (WebAssembly, aarch64, MSVC) this type stands
// in for it, so that every platform computes the same bits.
//
// The value of a finite number is (-1)^neg * mant * 2^(exp - 63); a normal
// number has the top bit of mant set, a subnormal one has exp == kMinExp and
// a smaller mant.
#pragma once


#include <cstdint>

namespace ormic {

class SoftExtended {
 public:
  enum class Kind : std::uint8_t { Zero, Finite, Inf, NaN };

  static constexpr int kMinExp = -16382;
  static constexpr int kMaxExp = 16383;

  constexpr SoftExtended() = default;
  // Exact conversions.
  constexpr SoftExtended(double d) { *this = FromDouble(d); }  // NOLINT(runtime/explicit)
  constexpr SoftExtended(int i) { *this = FromInt(i); }        // NOLINT(runtime/explicit)

  // Rounds to the nearest double, ties to even.
  constexpr explicit operator double() const { return ToDouble(); }

  static constexpr SoftExtended FromUint64(std::uint64_t u, bool neg = false) {
    SoftExtended r;
    r.neg_ = neg;
    if (u == 0) return r;
    int shift = 0;
    while ((u >> 63) == 0) {
      u <<= 1;
      ++shift;
    }
    r.kind_ = Kind::Finite;
    r.mant_ = u;
    r.exp_ = 63 - shift;
    return r;
  }
  // m * 2^e, exact while it is in range.
  static constexpr SoftExtended Scaled(std::uint64_t m, int e) {
    SoftExtended r = FromUint64(m);
    if (r.kind_ == Kind::Finite) r.exp_ += e;
    return r;
  }
  static constexpr SoftExtended FromParts(bool neg, int exp, std::uint64_t mant) {
    SoftExtended r;
    r.neg_ = neg;
    r.exp_ = exp;
    r.mant_ = mant;
    r.kind_ = mant == 0 ? Kind::Zero : Kind::Finite;
    return r;
  }
  static constexpr SoftExtended Infinity(bool neg = false) {
    SoftExtended r;
    r.kind_ = Kind::Inf;
    r.neg_ = neg;
    return r;
  }
  // The x87 "indefinite" quiet NaN that an invalid operation gives.
  static constexpr SoftExtended DefaultNaN() {
    SoftExtended r;
    r.kind_ = Kind::NaN;
    r.neg_ = true;
    r.mant_ = std::uint64_t{0xC000000000000000};
    return r;
  }

  constexpr Kind kind() const { return kind_; }
  constexpr bool negative() const { return neg_; }
  constexpr int exponent() const { return exp_; }
  constexpr std::uint64_t mantissa() const { return mant_; }
  constexpr bool isnan() const { return kind_ == Kind::NaN; }
  constexpr bool isinf() const { return kind_ == Kind::Inf; }

  friend constexpr SoftExtended operator-(SoftExtended a) {
    a.neg_ = !a.neg_;
    return a;
  }
  friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) { return Add(a, b, false); }
  friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return Add(a, b, true); }
  friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) { return Mul(a, b); }
  friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) { return Div(a, b); }
  SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
  SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
  SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
  SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

  // IEEE comparisons: NaN is unordered, -0 == +0.
  friend constexpr bool operator==(SoftExtended a, SoftExtended b) { return Compare(a, b) == 0; }
  friend constexpr bool operator<(SoftExtended a, SoftExtended b) { return Compare(a, b) == -1; }
  friend constexpr bool operator>(SoftExtended a, SoftExtended b) { return Compare(b, a) == -1; }
  friend constexpr bool operator<=(SoftExtended a, SoftExtended b) {
    const int c = Compare(a, b);
    return c == -1 || c == 0;
  }
  friend constexpr bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

 private:
  using U128 = unsigned __int128;

  static constexpr SoftExtended FromDouble(double d) {
    const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, d);
    const bool neg = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
    SoftExtended r;
    r.neg_ = neg;
    if (biased == 0x7FF) {
      r.kind_ = frac == 0 ? Kind::Inf : Kind::NaN;
      // A NaN keeps its payload, quieted, as the x87 load does.
      r.mant_ = frac == 0 ? 0 : (std::uint64_t{1} << 63) | (std::uint64_t{1} << 62) | (frac << 11);
      return r;
    }
    if (biased == 0) {
      if (frac == 0) return r;
      r = FromUint64(frac, neg);
      r.exp_ -= 1074;
      return r;
    }
    r.kind_ = Kind::Finite;
    r.mant_ = ((std::uint64_t{1} << 52) | frac) << 11;
    r.exp_ = biased - 1023;
    return r;
  }

  static constexpr SoftExtended FromInt(int i) {
    const bool neg = i < 0;
    const std::uint64_t u = neg ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(i))
                                : static_cast<std::uint64_t>(i);
    return FromUint64(u, neg);
  }

  constexpr double ToDouble() const {
    const std::uint64_t sign = neg_ ? std::uint64_t{1} << 63 : 0;
    switch (kind_) {
      case Kind::Zero:
        return __builtin_bit_cast(double, sign);
      case Kind::Inf:
        return __builtin_bit_cast(double, sign | (std::uint64_t{0x7FF} << 52));
      case Kind::NaN:
        return __builtin_bit_cast(double, sign | (std::uint64_t{0x7FF} << 52) |
                                              (std::uint64_t{1} << 51) | ((mant_ << 1) >> 12));
      case Kind::Finite:
        break;
    }
    // Normalize (a subnormal extended value is far below every double).
    std::uint64_t m = mant_;
    int e = exp_;
    while ((m >> 63) == 0) {
      m <<= 1;
      --e;
    }
    // Bits kept: 53 for a normal double, fewer below 2^-1022.
    int keep = 53;
    if (e < -1022) keep = 53 - (-1022 - e);
    if (keep < 0) return __builtin_bit_cast(double, sign);
    const int drop = 64 - keep;  // 11..64
    std::uint64_t kept = drop == 64 ? 0 : m >> drop;
    const std::uint64_t rest = drop == 64 ? m : m << (64 - drop);
    const std::uint64_t half = std::uint64_t{1} << 63;
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    if (e < -1022) {
      // Subnormal (or rounded up to the smallest normal: the carry lands in
      // the exponent field by itself).
      return __builtin_bit_cast(double, sign | kept);
    }
    if (kept >> 53) {
      kept >>= 1;
      ++e;
    }
    if (e > 1023) return __builtin_bit_cast(double, sign | (std::uint64_t{0x7FF} << 52));
    const std::uint64_t biased = static_cast<std::uint64_t>(e + 1023);
    return __builtin_bit_cast(double, sign | (biased << 52) | (kept & ((std::uint64_t{1} << 52) - 1)));
  }

  // Rounds sig * 2^(e - 127) (top bit of sig set) with a sticky bit for what
  // lies below it to the format.
  static constexpr SoftExtended RoundPack(bool neg, int e, U128 sig, bool sticky) {
    if (e < kMinExp) {
      const int shift = kMinExp - e;
      if (shift >= 128) {
        sticky = sticky || sig != 0;
        sig = 0;
      } else {
        sticky = sticky || (sig & ((U128{1} << shift) - 1)) != 0;
        sig >>= shift;
      }
      e = kMinExp;
    }
    std::uint64_t mant = static_cast<std::uint64_t>(sig >> 64);
    const std::uint64_t low = static_cast<std::uint64_t>(sig);
    const bool round = (low >> 63) != 0;
    sticky = sticky || (low << 1) != 0;
    if (round && (sticky || (mant & 1) != 0)) {
      ++mant;
      if (mant == 0) {
        mant = std::uint64_t{1} << 63;
        ++e;
      }
    }
    if (e > kMaxExp) return Infinity(neg);
    return FromParts(neg, e, mant);
  }

  static constexpr SoftExtended PickNaN(SoftExtended a, SoftExtended b) {
    // Of two NaN operands the x87 unit returns the one with the larger
    // significand, quieted.
    SoftExtended r = a;
    if (a.kind_ == Kind::NaN && b.kind_ == Kind::NaN) {
      r = (b.mant_ > a.mant_) ? b : a;
    } else if (b.kind_ == Kind::NaN) {
      r = b;
    }
    r.mant_ |= std::uint64_t{1} << 62;
    return r;
  }

  // The leading-zero count of a normal or subnormal significand.
  static constexpr int Clz(std::uint64_t m) {
    int n = 0;
    while ((m >> 63) == 0) {
      m <<= 1;
      ++n;
    }
    return n;
  }

  static constexpr SoftExtended Add(SoftExtended a, SoftExtended b, bool subtract) {
    // A NaN operand comes back as it is (its sign unchanged by a subtraction).
    if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return PickNaN(a, b);
    if (subtract) b.neg_ = !b.neg_;
    if (a.kind_ == Kind::Inf) {
      if (b.kind_ == Kind::Inf && a.neg_ != b.neg_) return DefaultNaN();
      return a;
    }
    if (b.kind_ == Kind::Inf) return b;
    if (a.kind_ == Kind::Zero) {
      if (b.kind_ == Kind::Zero) {
        SoftExtended z;
        z.neg_ = a.neg_ && b.neg_;
        return z;
      }
      return b;
    }
    if (b.kind_ == Kind::Zero) return a;
    // Order by magnitude.
    if (b.exp_ > a.exp_ || (b.exp_ == a.exp_ && b.mant_ > a.mant_)) {
      const SoftExtended t = a;
      a = b;
      b = t;
    }
    // Significands at bits 126..63, room for a carry at bit 127.
    U128 x = static_cast<U128>(a.mant_) << 63;
    U128 y = static_cast<U128>(b.mant_) << 63;
    const int d = a.exp_ - b.exp_;
    bool sticky = false;
    if (d >= 127) {
      sticky = y != 0;
      y = 0;
    } else if (d > 0) {
      sticky = (y & ((U128{1} << d) - 1)) != 0;
      y >>= d;
    }
    U128 s = 0;
    if (a.neg_ == b.neg_) {
      s = x + y;
    } else {
      s = x - y;
      // A sticky bit below y means y was slightly larger: borrow one.
      if (sticky) s -= 1;
      if (s == 0 && !sticky) return SoftExtended();  // exact cancellation: +0
    }
    // Normalize to the top bit (value = s * 2^(a.exp_ - 126)).
    int e = a.exp_ + 1;
    while ((s >> 127) == 0) {
      s <<= 1;
      --e;
    }
    return RoundPack(a.neg_, e, s, sticky);
  }

  static constexpr SoftExtended Mul(SoftExtended a, SoftExtended b) {
    const bool neg = a.neg_ != b.neg_;
    if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return PickNaN(a, b);
    if (a.kind_ == Kind::Inf || b.kind_ == Kind::Inf) {
      if (a.kind_ == Kind::Zero || b.kind_ == Kind::Zero) return DefaultNaN();
      return Infinity(neg);
    }
    if (a.kind_ == Kind::Zero || b.kind_ == Kind::Zero) {
      SoftExtended z;
      z.neg_ = neg;
      return z;
    }
    U128 p = static_cast<U128>(a.mant_) * b.mant_;
    // value = p * 2^(ea + eb - 126)
    int e = a.exp_ + b.exp_ + 1;
    while ((p >> 127) == 0) {
      p <<= 1;
      --e;
    }
    return RoundPack(neg, e, p, false);
  }

  static constexpr SoftExtended Div(SoftExtended a, SoftExtended b) {
    const bool neg = a.neg_ != b.neg_;
    if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return PickNaN(a, b);
    if (a.kind_ == Kind::Inf) {
      if (b.kind_ == Kind::Inf) return DefaultNaN();
      return Infinity(neg);
    }
    if (b.kind_ == Kind::Inf) {
      SoftExtended z;
      z.neg_ = neg;
      return z;
    }
    if (b.kind_ == Kind::Zero) {
      if (a.kind_ == Kind::Zero) return DefaultNaN();
      return Infinity(neg);
    }
    if (a.kind_ == Kind::Zero) {
      SoftExtended z;
      z.neg_ = neg;
      return z;
    }
    // Normalized significands (a subnormal operand is shifted up).
    const int sa = Clz(a.mant_);
    const int sb = Clz(b.mant_);
    const std::uint64_t ma = a.mant_ << sa;
    const std::uint64_t mb = b.mant_ << sb;
    int e = (a.exp_ - sa) - (b.exp_ - sb);
    U128 num = static_cast<U128>(ma) << 63;
    if (ma < mb) {
      num <<= 1;
      --e;
    }
    // q has exactly 64 bits; 64 more bits of the quotient and a sticky bit
    // from what remains.
    const std::uint64_t q = static_cast<std::uint64_t>(num / mb);
    const std::uint64_t r = static_cast<std::uint64_t>(num % mb);
    const U128 num2 = static_cast<U128>(r) << 64;
    const std::uint64_t q2 = static_cast<std::uint64_t>(num2 / mb);
    const bool sticky = (num2 % mb) != 0;
    const U128 sig = (static_cast<U128>(q) << 64) | q2;
    return RoundPack(neg, e, sig, sticky);
  }

  // -1, 0, 1, or 2 when unordered.
  static constexpr int Compare(SoftExtended a, SoftExtended b) {
    if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return 2;
    if (a.kind_ == Kind::Zero && b.kind_ == Kind::Zero) return 0;
    const int sa = a.Sign();
    const int sb = b.Sign();
    if (sa != sb) return sa < sb ? -1 : 1;
    // Same sign: compare magnitudes.
    int m = 0;
    if (a.kind_ != b.kind_) {
      m = a.kind_ == Kind::Inf || b.kind_ == Kind::Zero ? 1 : -1;
    } else if (a.kind_ == Kind::Inf) {
      m = 0;
    } else {
      const int ea = a.exp_ - Clz(a.mant_);
      const int eb = b.exp_ - Clz(b.mant_);
      const std::uint64_t ma = a.mant_ << Clz(a.mant_);
      const std::uint64_t mb = b.mant_ << Clz(b.mant_);
      if (ea != eb) {
        m = ea < eb ? -1 : 1;
      } else if (ma != mb) {
        m = ma < mb ? -1 : 1;
      }
    }
    return sa < 0 ? -m : m;
  }

  constexpr int Sign() const {
    if (kind_ == Kind::Zero) return 0;
    return neg_ ? -1 : 1;
  }

  std::uint64_t mant_ = 0;
  int exp_ = 0;
  Kind kind_ = Kind::Zero;
  bool neg_ = false;
};

}  // namespace ormic
