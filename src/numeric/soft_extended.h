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

// The arithmetic below works on 64-bit words only: WebAssembly has no wider
// multiply or divide, and a 128-bit integer operation there becomes a call
// into the compiler's runtime library.
namespace wide {

// The 128-bit product of two 64-bit numbers as high and low words, from
// 32-bit halves.
constexpr void Mul64(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
  const std::uint64_t mask = 0xFFFFFFFF;
  const std::uint64_t a0 = a & mask;
  const std::uint64_t a1 = a >> 32;
  const std::uint64_t b0 = b & mask;
  const std::uint64_t b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0;
  const std::uint64_t p01 = a0 * b1;
  const std::uint64_t p10 = a1 * b0;
  const std::uint64_t mid = (p00 >> 32) + (p01 & mask) + (p10 & mask);  // below 2^34
  hi = a1 * b1 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
  lo = (mid << 32) | (p00 & mask);
}

// (u1 * 2^64 + u0) / v for v with its top bit set and u1 < v, so that the
// quotient has 64 bits: the quotient, and the remainder in rem. Long
// division in two 32-bit digits, each estimated from the top 32 bits of v
// and corrected (at most twice), as in Knuth's algorithm D.
constexpr std::uint64_t Div128By64(std::uint64_t u1, std::uint64_t u0, std::uint64_t v,
                                   std::uint64_t& rem) {
  const std::uint64_t base = std::uint64_t{1} << 32;
  const std::uint64_t mask = base - 1;
  const std::uint64_t vn1 = v >> 32;
  const std::uint64_t vn0 = v & mask;
  const std::uint64_t un1 = u0 >> 32;
  const std::uint64_t un0 = u0 & mask;
  std::uint64_t q1 = u1 / vn1;
  std::uint64_t rhat = u1 - q1 * vn1;
  while (q1 >= base || q1 * vn0 > ((rhat << 32) | un1)) {
    --q1;
    rhat += vn1;
    if (rhat >= base) break;
  }
  const std::uint64_t un21 = (u1 << 32) + un1 - q1 * v;  // below v
  std::uint64_t q0 = un21 / vn1;
  rhat = un21 - q0 * vn1;
  while (q0 >= base || q0 * vn0 > ((rhat << 32) | un0)) {
    --q0;
    rhat += vn1;
    if (rhat >= base) break;
  }
  rem = (un21 << 32) + un0 - q0 * v;
  return (q1 << 32) | q0;
}

// The reciprocal of v (top bit set) for DivPrepared: floor((2^128 - 1) / v)
// - 2^64.
constexpr std::uint64_t Reciprocal(std::uint64_t v) {
  std::uint64_t rem = 0;
  return Div128By64(~v, ~std::uint64_t{0}, v, rem);
}

// Div128By64 with the divisor's reciprocal computed beforehand: two
// multiplications instead of two divisions (Moeller and Granlund,
// "Improved division by invariant integers", 2011, algorithm 4).
constexpr std::uint64_t DivPrepared(std::uint64_t u1, std::uint64_t u0, std::uint64_t v,
                                    std::uint64_t reciprocal, std::uint64_t& rem) {
  std::uint64_t q1 = 0;
  std::uint64_t q0 = 0;
  Mul64(reciprocal, u1, q1, q0);
  q0 += u0;
  q1 += u1 + 1 + (q0 < u0 ? 1 : 0);
  std::uint64_t r = u0 - q1 * v;
  // One too many: most often, and not predictable, so without a branch.
  const std::uint64_t over = std::uint64_t{0} - static_cast<std::uint64_t>(r > q0);
  q1 += over;
  r += v & over;
  if (r >= v) {  // rare
    ++q1;
    r -= v;
  }
  rem = r;
  return q1;
}

}  // namespace wide

class SoftExtended {
 public:
  enum class Kind : std::uint8_t { Zero, Finite, Inf, NaN };

  static constexpr int kMinExp = -16382;
  static constexpr int kMaxExp = 16383;

  constexpr SoftExtended() = default;
  // Exact conversions.
  [[gnu::always_inline]] constexpr SoftExtended(double d) { *this = FromDouble(d); }  // NOLINT(runtime/explicit)
  constexpr SoftExtended(int i) { *this = FromInt(i); }        // NOLINT(runtime/explicit)

  // Rounds to the nearest double, ties to even.
  [[gnu::always_inline]] constexpr explicit operator double() const { return ToDouble(); }

  static constexpr SoftExtended FromUint64(std::uint64_t u, bool neg = false) {
    SoftExtended r;
    r.neg_ = neg;
    if (u == 0) return r;
    const int shift = __builtin_clzll(u);
    r.kind_ = Kind::Finite;
    r.mant_ = u << shift;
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

  // The value as hi + lo, exactly: hi its top 53 bits, lo the other 11, both
  // doubles. False (nothing set) unless the value is normal with its exponent
  // within +-500.
  [[gnu::always_inline]] constexpr bool SplitToDoubles(double& hi, double& lo) const {
    if (kind_ != Kind::Finite || (mant_ >> 63) == 0 || exp_ < -500 || exp_ > 500) return false;
    const std::uint64_t sign = static_cast<std::uint64_t>(neg_) << 63;
    hi = __builtin_bit_cast(double, sign | (static_cast<std::uint64_t>(exp_ + 1023) << 52) |
                                        ((mant_ >> 11) & ((std::uint64_t{1} << 52) - 1)));
    // (mant mod 2^11) * 2^(exp - 63), with the sign.
    const double scale = __builtin_bit_cast(double, sign | (static_cast<std::uint64_t>(exp_ - 63 + 1023) << 52));
    lo = static_cast<double>(mant_ & 0x7FF) * scale;
    return true;
  }

  friend constexpr SoftExtended operator-(SoftExtended a) {
    a.neg_ = !a.neg_;
    return a;
  }
  [[gnu::always_inline]] friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) { return Add(a, b, false); }
  [[gnu::always_inline]] friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return Add(a, b, true); }
  [[gnu::always_inline]] friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) { return Mul(a, b); }
  [[gnu::always_inline]] friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) { return Div(a, b); }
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
  [[gnu::always_inline]] static constexpr SoftExtended FromDouble(double d) {
    const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, d);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased != 0 && biased != 0x7FF) return Normal((bits >> 63) != 0, biased - 1023, (bits << 11) | kTop);
    return FromDoubleSlow(d);
  }

  static constexpr SoftExtended FromDoubleSlow(double d) {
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

  // Both conversions and + - * / take a short way for
  // normal operands and results (the leading bit set, the exponent far from
  // both ends of the range), written without branches on the data where
  // rounding decides, and inlined; everything else goes the general way below.
  [[gnu::always_inline]] constexpr double ToDouble() const {
    if (kind_ == Kind::Finite && (mant_ >> 63) != 0 && exp_ >= -1022 && exp_ < 1023) {
      const std::uint64_t kept = mant_ >> 11;
      const std::uint64_t rest = mant_ & 0x7FF;
      // Up when rest + (kept odd) exceeds half of the last place.
      const std::uint64_t up = (rest + (kept & 1) + 0x3FF) >> 11;
      // kept carries the leading bit (2^52); a carry out of the 53 bits
      // lands in the exponent field by itself.
      const std::uint64_t bits = (static_cast<std::uint64_t>(neg_) << 63) |
                                 (static_cast<std::uint64_t>(exp_ + 1022) << 52);
      return __builtin_bit_cast(double, bits + kept + up);
    }
    return ToDoubleSlow();
  }

  constexpr double ToDoubleSlow() const {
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
    const int lz = Clz(mant_);
    const std::uint64_t m = mant_ << lz;
    int e = exp_ - lz;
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

  // Shifts the nonzero 128-bit number hi:lo left until the top bit of hi is
  // set, lowering e by the shift.
  static constexpr void Normalize(std::uint64_t& hi, std::uint64_t& lo, int& e) {
    if (hi == 0) {
      hi = lo;
      lo = 0;
      e -= 64;
    }
    const int s = __builtin_clzll(hi);
    if (s != 0) {
      hi = (hi << s) | (lo >> (64 - s));
      lo <<= s;
      e -= s;
    }
  }

  // Rounds sig * 2^(e - 127), sig = hi:lo with the top bit of hi set, with a
  // sticky bit for what lies below it, to the format.
  static constexpr SoftExtended RoundPack(bool neg, int e, std::uint64_t hi, std::uint64_t lo, bool sticky) {
    if (e < kMinExp) {
      // Gradual underflow: down to the smallest exponent.
      const int shift = kMinExp - e;
      if (shift >= 128) {
        sticky = sticky || hi != 0 || lo != 0;
        hi = 0;
        lo = 0;
      } else if (shift >= 64) {
        const int s = shift - 64;
        sticky = sticky || lo != 0 || (s != 0 && (hi << (64 - s)) != 0);
        lo = hi >> s;
        hi = 0;
      } else {
        sticky = sticky || (lo << (64 - shift)) != 0;
        lo = (lo >> shift) | (hi << (64 - shift));
        hi >>= shift;
      }
      e = kMinExp;
    }
    std::uint64_t mant = hi;
    const bool round = (lo >> 63) != 0;
    sticky = sticky || (lo << 1) != 0;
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
  static constexpr int Clz(std::uint64_t m) { return __builtin_clzll(m); }

  static constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

  static constexpr SoftExtended Normal(bool neg, int exp, std::uint64_t mant) {
    SoftExtended r;
    r.kind_ = Kind::Finite;
    r.neg_ = neg;
    r.exp_ = exp;
    r.mant_ = mant;
    return r;
  }

  static constexpr bool BothNormal(const SoftExtended& a, const SoftExtended& b) {
    return a.kind_ == Kind::Finite && b.kind_ == Kind::Finite && (a.mant_ & b.mant_ & kTop) != 0;
  }

  // 1 when hi:lo, hi the significand and lo the bits below it, rounds up to
  // nearest even.
  static constexpr std::uint64_t RoundsUp(std::uint64_t hi, std::uint64_t lo) {
    return (lo >> 63) & (static_cast<std::uint64_t>((lo << 1) != 0) | (hi & 1));
  }

  // hi:lo rounded, for a result whose exponent e lies inside the range: the
  // value, or the general way's when it does not.
  [[gnu::always_inline]] static constexpr SoftExtended RoundNormal(bool neg, int e, std::uint64_t hi,
                                                                 std::uint64_t lo) {
    const std::uint64_t mant = hi + RoundsUp(hi, lo);
    if (mant == 0) return RoundPack(neg, e, hi, lo, false);  // rounded up past the top
    return Normal(neg, e, mant);
  }

  static constexpr bool InsideForAdd(int e) { return e > kMinExp + 64 && e < kMaxExp - 1; }

  [[gnu::always_inline]] static constexpr SoftExtended Add(SoftExtended a, SoftExtended b, bool subtract) {
    // Exponents at most 63 apart and far enough from both ends that neither
    // a carry nor a cancellation leaves the range.
    if (BothNormal(a, b) && a.exp_ - b.exp_ < 64 && b.exp_ - a.exp_ < 64 && InsideForAdd(a.exp_) &&
        InsideForAdd(b.exp_)) {
      const bool nb = b.neg_ != subtract;
      // a the larger in magnitude.
      bool neg = a.neg_;
      int e = a.exp_;
      std::uint64_t ma = a.mant_;
      std::uint64_t mb = b.mant_;
      int d = a.exp_ - b.exp_;
      if (d < 0 || (d == 0 && mb > ma)) {
        ma = b.mant_;
        mb = a.mant_;
        e = b.exp_;
        d = -d;
        neg = nb;
      }
      // b's significand shifted to a's scale: bh in the same word, bl below.
      const std::uint64_t bh = mb >> d;
      const std::uint64_t bl = d == 0 ? 0 : mb << (64 - d);
      std::uint64_t hi = 0;
      std::uint64_t lo = 0;
      if (a.neg_ == nb) {
        hi = ma + bh;
        lo = bl;
        if (hi < ma) {
          // Carry out of the top: one place right, the bit shifted out kept
          // as a sticky bit.
          lo = (lo >> 1) | (hi << 63) | (lo & 1);
          hi = (hi >> 1) | kTop;
          ++e;
        }
      } else {
        lo = std::uint64_t{0} - bl;
        hi = ma - bh - (bl != 0 ? 1 : 0);
        if (hi == 0) {
          if (lo == 0) return SoftExtended();  // exact cancellation: +0
          return AddGeneral(a, b, subtract);
        }
        const int s = __builtin_clzll(hi);
        if (s != 0) {
          hi = (hi << s) | (lo >> (64 - s));
          lo <<= s;
          e -= s;
        }
      }
      return RoundNormal(neg, e, hi, lo);
    }
    return AddGeneral(a, b, subtract);
  }

  static constexpr SoftExtended AddGeneral(SoftExtended a, SoftExtended b, bool subtract) {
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
    // a's significand as the high word of hi:lo (bit 127 weighs 2^a.exp_),
    // b's shifted right to the same scale, with a sticky bit for what falls
    // off (only past 64 places).
    const std::uint64_t ma = a.mant_;
    const std::uint64_t mb = b.mant_;
    const int d = a.exp_ - b.exp_;
    std::uint64_t bh = 0;
    std::uint64_t bl = 0;
    bool sticky = false;
    if (d == 0) {
      bh = mb;
    } else if (d < 64) {
      bh = mb >> d;
      bl = mb << (64 - d);
    } else if (d == 64) {
      bl = mb;
    } else if (d < 128) {
      bl = mb >> (d - 64);
      sticky = (mb << (128 - d)) != 0;
    } else {
      sticky = mb != 0;
    }
    int e = a.exp_;
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    if (a.neg_ == b.neg_) {
      lo = bl;
      hi = ma + bh;
      if (hi < ma) {
        // Carry out of the top: one place right.
        sticky = sticky || (lo & 1) != 0;
        lo = (lo >> 1) | (hi << 63);
        hi = (hi >> 1) | (std::uint64_t{1} << 63);
        ++e;
      }
    } else {
      lo = std::uint64_t{0} - bl;
      hi = ma - bh - (bl != 0 ? 1 : 0);
      // A sticky bit below b means b was slightly larger: borrow one.
      if (sticky) {
        if (lo == 0) --hi;
        --lo;
      }
      if (hi == 0 && lo == 0 && !sticky) return SoftExtended();  // exact cancellation: +0
    }
    Normalize(hi, lo, e);
    return RoundPack(a.neg_, e, hi, lo, sticky);
  }

  [[gnu::always_inline]] static constexpr SoftExtended Mul(SoftExtended a, SoftExtended b) {
    const int e = a.exp_ + b.exp_ + 1;
    if (BothNormal(a, b) && e > kMinExp + 1 && e < kMaxExp) {
      std::uint64_t hi = 0;
      std::uint64_t lo = 0;
      wide::Mul64(a.mant_, b.mant_, hi, lo);
      // The product of two significands in [2^63, 2^64) has its top bit at
      // 127 or 126.
      const int s = static_cast<int>(1 - (hi >> 63));
      hi = (hi << s) | ((lo >> 63) & static_cast<std::uint64_t>(s));
      lo <<= s;
      return RoundNormal(a.neg_ != b.neg_, e - s, hi, lo);
    }
    return MulGeneral(a, b);
  }

  static constexpr SoftExtended MulGeneral(SoftExtended a, SoftExtended b) {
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
    // value = p * 2^(ea + eb - 126) for the 128-bit product p = hi:lo.
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    wide::Mul64(a.mant_, b.mant_, hi, lo);
    int e = a.exp_ + b.exp_ + 1;
    Normalize(hi, lo, e);
    return RoundPack(neg, e, hi, lo, false);
  }

  [[gnu::always_inline]] static constexpr SoftExtended Div(SoftExtended a, SoftExtended b) {
    return DivCore(a, b, false, 0);
  }

  // a / b, the significands' quotient by Div128By64, or with `prepared` by
  // the prepared division with b's reciprocal.
  [[gnu::always_inline]] static constexpr SoftExtended DivCore(SoftExtended a, SoftExtended b,
                                                               bool prepared, std::uint64_t reciprocal) {
    const int e = a.exp_ - b.exp_;
    if (BothNormal(a, b) && e > kMinExp + 1 && e < kMaxExp) {
      // As below: ma * 2^63 (or 2^64 when ma < mb) over mb.
      const std::uint64_t ma = a.mant_;
      const std::uint64_t mb = b.mant_;
      const std::uint64_t below = ma < mb ? 1 : 0;
      const std::uint64_t u1 = ma >> (1 - below);
      const std::uint64_t u0 = (ma << 63) & (below - 1);
      std::uint64_t r = 0;
      const std::uint64_t q = prepared ? wide::DivPrepared(u1, u0, mb, reciprocal, r)
                                       : wide::Div128By64(u1, u0, mb, r);
      const std::uint64_t other = mb - r;
      const std::uint64_t lo = (r >= other ? kTop : 0) | (r != 0 && r != other ? 1 : 0);
      return RoundNormal(a.neg_ != b.neg_, e - static_cast<int>(below), q, lo);
    }
    return DivGeneral(a, b);
  }

  static constexpr SoftExtended DivGeneral(SoftExtended a, SoftExtended b) {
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
    // The 64-bit quotient of ma * 2^63 (or 2^64 when ma < mb) by mb has its
    // top bit set; the remainder decides the rounding: a round bit for
    // remainder >= mb / 2, a sticky bit for a remainder that is neither 0 nor
    // exactly half.
    std::uint64_t u1 = ma >> 1;
    std::uint64_t u0 = ma << 63;
    if (ma < mb) {
      u1 = ma;
      u0 = 0;
      --e;
    }
    std::uint64_t r = 0;
    const std::uint64_t q = wide::Div128By64(u1, u0, mb, r);
    const std::uint64_t other = mb - r;  // r >= mb / 2 when r >= mb - r
    const std::uint64_t lo = (r >= other ? std::uint64_t{1} << 63 : 0) | (r != 0 && r != other ? 1 : 0);
    return RoundPack(neg, e, q, lo, false);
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

  friend class SoftExtendedDivisor;

  std::uint64_t mant_ = 0;
  int exp_ = 0;
  Kind kind_ = Kind::Zero;
  bool neg_ = false;
};

// A divisor used for many quotients: n / d with the same bits as the
// operator, its significand's reciprocal computed once.
class SoftExtendedDivisor {
 public:
  constexpr SoftExtendedDivisor() : SoftExtendedDivisor(SoftExtended(1)) {}
  constexpr explicit SoftExtendedDivisor(SoftExtended d)
      : d_(d), reciprocal_((d.mant_ >> 63) != 0 ? wide::Reciprocal(d.mant_) : 0) {
    fast_ = d.SplitToDoubles(dh_, dl_);
    if (fast_) Split(dh_, dhHi_, dhLo_);
  }

  constexpr SoftExtended value() const { return d_; }

  [[gnu::always_inline]] constexpr SoftExtended Divide(SoftExtended n) const {
    // Only a normal divisor has a reciprocal; the others go the general way.
    return SoftExtended::DivCore(n, d_, true, reciprocal_);
  }

  // (p - s) / d rounded to double as the operators round it: p - s and the
  // quotient each rounded to the format, then the quotient to double.
  //
  // Nearly always without the format's arithmetic: the exact quotient in
  // double-double (p and d split exactly into two doubles each, the
  // difference with error-free sums, the quotient by one long-division step
  // with an error-free product) is within 2^-97 of itself, and the two
  // roundings to the format move it by at most 2^-63 of itself, under 2^-9
  // of the last place of a double. So where the double-double value is
  // farther than 2^-8 of a last place from every midpoint between two
  // doubles, all of these round to the same double, its nearest. Otherwise
  // (and for operands far from 1 in size, or a difference that cancels more
  // than eight bits) it takes the operators' way.
  [[gnu::always_inline]] double DivideDifference(SoftExtended p, double s) const {
    double ph = 0;
    double pl = 0;
    if (fast_ && p.SplitToDoubles(ph, pl) && __builtin_fabs(s) < 0x1p500) {
      // n = p - s as nh + nl, to within 2^-53 of |e + pl|.
      const double sum = ph - s;
      const double e = TwoSumError(ph, -s, sum);
      const double t = e + pl;
      const double nh = sum + t;
      const double nl = TwoSumError(sum, t, nh);
      const double magnitude = __builtin_fabs(nh);
      if (magnitude >= 0x1p-800 && __builtin_fabs(t) <= 0x1p-45 * magnitude) {
        // q1 = nh / dh, then the remainder n - q1 * d (nh - q1 * dh is exact
        // by Sterbenz's lemma) over dh.
        const double q1 = nh / dh_;
        const double product = q1 * dh_;
        const double productError = ProductError(q1, product);
        const double r = (((nh - product) - productError) + nl) - q1 * dl_;
        const double q2 = r / dh_;
        const double ah = q1 + q2;
        const double al = q2 - (ah - q1);
        const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, ah);
        const std::uint64_t biased = (bits >> 52) & 0x7FF;
        // Not a power of two (whose lower midpoint is nearer), not far out.
        if ((bits & ((std::uint64_t{1} << 52) - 1)) != 0 && biased > 1023 - 900 && biased < 1023 + 900) {
          const double ulp = __builtin_bit_cast(double, (biased - 52) << 52);
          if (__builtin_fabs(al) < ulp * (0.5 - 0x1p-8)) return ah;
        }
      }
    }
    return static_cast<double>(Divide(p - SoftExtended(s)));
  }

 private:
  // a + b - fl(a + b), exactly (Knuth's two-sum).
  [[gnu::always_inline]] static constexpr double TwoSumError(double a, double b, double sum) {
    const double bVirtual = sum - a;
    const double aVirtual = sum - bVirtual;
    return (a - aVirtual) + (b - bVirtual);
  }
  // Veltkamp's split of a into two 26-bit halves.
  [[gnu::always_inline]] static constexpr void Split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
  }
  // q * dh - product, exactly (Dekker's product, dh split beforehand).
  [[gnu::always_inline]] constexpr double ProductError(double q, double product) const {
    double qh = 0;
    double ql = 0;
    Split(q, qh, ql);
    return ((qh * dhHi_ - product) + qh * dhLo_ + ql * dhHi_) + ql * dhLo_;
  }

  SoftExtended d_;
  std::uint64_t reciprocal_ = 0;
  // d = dh + dl exactly, dh = dhHi + dhLo; fast_ when d splits.
  double dh_ = 1;
  double dl_ = 0;
  double dhHi_ = 1;
  double dhLo_ = 0;
  bool fast_ = false;
};

}  // namespace ormic
