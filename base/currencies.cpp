#include "base/currencies.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace varnio {

namespace {

// ISO 4217's active list, the money among it (see the header), by code.
constexpr Currency CURRENCIES[] = {
    {"AED", "UAE Dirham", "AED", 2},
    {"AFN", "Afghani", "AFN", 2},
    {"ALL", "Lek", "ALL", 2},
    {"AMD", "Armenian Dram", "AMD", 2},
    {"AOA", "Kwanza", "Kz", 2},
    {"ARS", "Argentine Peso", "ARS", 2},
    {"AUD", "Australian Dollar", "A$", 2},
    {"AWG", "Aruban Florin", "AWG", 2},
    {"AZN", "Azerbaijan Manat", "₼", 2},
    {"BAM", "Convertible Mark", "KM", 2},
    {"BBD", "Barbados Dollar", "BBD", 2},
    {"BDT", "Taka", "৳", 2},
    {"BHD", "Bahraini Dinar", "BHD", 3},
    {"BIF", "Burundi Franc", "BIF", 0},
    {"BMD", "Bermudian Dollar", "BMD", 2},
    {"BND", "Brunei Dollar", "BND", 2},
    {"BOB", "Boliviano", "Bs", 2},
    {"BRL", "Brazilian Real", "R$", 2},
    {"BSD", "Bahamian Dollar", "BSD", 2},
    {"BTN", "Ngultrum", "BTN", 2},
    {"BWP", "Pula", "BWP", 2},
    {"BYN", "Belarusian Ruble", "BYN", 2},
    {"BZD", "Belize Dollar", "BZD", 2},
    {"CAD", "Canadian Dollar", "CA$", 2},
    {"CDF", "Congolese Franc", "CDF", 2},
    {"CHF", "Swiss Franc", "CHF", 2},
    {"CLP", "Chilean Peso", "CLP", 0},
    {"CNY", "Yuan Renminbi", "CN¥", 2},
    {"COP", "Colombian Peso", "COP", 2},
    {"CRC", "Costa Rican Colon", "₡", 2},
    {"CUP", "Cuban Peso", "CUP", 2},
    {"CVE", "Cabo Verde Escudo", "CVE", 2},
    {"CZK", "Czech Koruna", "Kč", 2},
    {"DJF", "Djibouti Franc", "DJF", 0},
    {"DKK", "Danish Krone", "DKK", 2},
    {"DOP", "Dominican Peso", "RD$", 2},
    {"DZD", "Algerian Dinar", "DZD", 2},
    {"EGP", "Egyptian Pound", "E£", 2},
    {"ERN", "Nakfa", "ERN", 2},
    {"ETB", "Ethiopian Birr", "ETB", 2},
    {"EUR", "Euro", "€", 2},
    {"FJD", "Fiji Dollar", "FJD", 2},
    {"FKP", "Falkland Islands Pound", "FKP", 2},
    {"GBP", "Pound Sterling", "£", 2},
    {"GEL", "Lari", "₾", 2},
    {"GHS", "Ghana Cedi", "GH₵", 2},
    {"GIP", "Gibraltar Pound", "GIP", 2},
    {"GMD", "Dalasi", "GMD", 2},
    {"GNF", "Guinean Franc", "GNF", 0},
    {"GTQ", "Quetzal", "GTQ", 2},
    {"GYD", "Guyana Dollar", "GYD", 2},
    {"HKD", "Hong Kong Dollar", "HK$", 2},
    {"HNL", "Lempira", "HNL", 2},
    {"HTG", "Gourde", "HTG", 2},
    {"HUF", "Forint", "Ft", 2},
    {"IDR", "Rupiah", "Rp", 2},
    {"ILS", "New Israeli Sheqel", "₪", 2},
    {"INR", "Indian Rupee", "₹", 2},
    {"IQD", "Iraqi Dinar", "IQD", 3},
    {"IRR", "Iranian Rial", "IRR", 2},
    {"ISK", "Iceland Krona", "ISK", 0},
    {"JMD", "Jamaican Dollar", "J$", 2},
    {"JOD", "Jordanian Dinar", "JOD", 3},
    {"JPY", "Yen", "¥", 0},
    {"KES", "Kenyan Shilling", "KSh", 2},
    {"KGS", "Som", "KGS", 2},
    {"KHR", "Riel", "KHR", 2},
    {"KMF", "Comorian Franc", "KMF", 0},
    {"KPW", "North Korean Won", "KPW", 2},
    {"KRW", "Won", "₩", 0},
    {"KWD", "Kuwaiti Dinar", "KWD", 3},
    {"KYD", "Cayman Islands Dollar", "KYD", 2},
    {"KZT", "Tenge", "₸", 2},
    {"LAK", "Lao Kip", "₭", 2},
    {"LBP", "Lebanese Pound", "LBP", 2},
    {"LKR", "Sri Lanka Rupee", "LKR", 2},
    {"LRD", "Liberian Dollar", "LRD", 2},
    {"LSL", "Loti", "LSL", 2},
    {"LYD", "Libyan Dinar", "LYD", 3},
    {"MAD", "Moroccan Dirham", "MAD", 2},
    {"MDL", "Moldovan Leu", "MDL", 2},
    {"MGA", "Malagasy Ariary", "MGA", 2},
    {"MKD", "Denar", "MKD", 2},
    {"MMK", "Kyat", "MMK", 2},
    {"MNT", "Tugrik", "₮", 2},
    {"MOP", "Pataca", "MOP", 2},
    {"MRU", "Ouguiya", "MRU", 2},
    {"MUR", "Mauritius Rupee", "MUR", 2},
    {"MVR", "Rufiyaa", "MVR", 2},
    {"MWK", "Malawi Kwacha", "MWK", 2},
    {"MXN", "Mexican Peso", "MX$", 2},
    {"MYR", "Malaysian Ringgit", "RM", 2},
    {"MZN", "Mozambique Metical", "MZN", 2},
    {"NAD", "Namibia Dollar", "NAD", 2},
    {"NGN", "Naira", "₦", 2},
    {"NIO", "Cordoba Oro", "NIO", 2},
    {"NOK", "Norwegian Krone", "NOK", 2},
    {"NPR", "Nepalese Rupee", "NPR", 2},
    {"NZD", "New Zealand Dollar", "NZ$", 2},
    {"OMR", "Rial Omani", "OMR", 3},
    {"PAB", "Balboa", "PAB", 2},
    {"PEN", "Sol", "PEN", 2},
    {"PGK", "Kina", "PGK", 2},
    {"PHP", "Philippine Peso", "₱", 2},
    {"PKR", "Pakistan Rupee", "PKR", 2},
    {"PLN", "Zloty", "zł", 2},
    {"PYG", "Guarani", "₲", 0},
    {"QAR", "Qatari Rial", "QAR", 2},
    {"RON", "Romanian Leu", "RON", 2},
    {"RSD", "Serbian Dinar", "RSD", 2},
    {"RUB", "Russian Ruble", "₽", 2},
    {"RWF", "Rwanda Franc", "RWF", 0},
    {"SAR", "Saudi Riyal", "SAR", 2},
    {"SBD", "Solomon Islands Dollar", "SBD", 2},
    {"SCR", "Seychelles Rupee", "SCR", 2},
    {"SDG", "Sudanese Pound", "SDG", 2},
    {"SEK", "Swedish Krona", "SEK", 2},
    {"SGD", "Singapore Dollar", "S$", 2},
    {"SHP", "Saint Helena Pound", "SHP", 2},
    {"SLE", "Leone", "SLE", 2},
    {"SOS", "Somali Shilling", "SOS", 2},
    {"SRD", "Surinam Dollar", "SRD", 2},
    {"SSP", "South Sudanese Pound", "SSP", 2},
    {"STN", "Dobra", "STN", 2},
    {"SVC", "El Salvador Colon", "SVC", 2},
    {"SYP", "Syrian Pound", "SYP", 2},
    {"SZL", "Lilangeni", "SZL", 2},
    {"THB", "Baht", "฿", 2},
    {"TJS", "Somoni", "TJS", 2},
    {"TMT", "Turkmenistan New Manat", "TMT", 2},
    {"TND", "Tunisian Dinar", "TND", 3},
    {"TOP", "Pa'anga", "T$", 2},
    {"TRY", "Turkish Lira", "₺", 2},
    {"TTD", "Trinidad and Tobago Dollar", "TT$", 2},
    {"TWD", "New Taiwan Dollar", "NT$", 2},
    {"TZS", "Tanzanian Shilling", "TZS", 2},
    {"UAH", "Hryvnia", "₴", 2},
    {"UGX", "Uganda Shilling", "UGX", 0},
    {"USD", "US Dollar", "$", 2},
    {"UYU", "Peso Uruguayo", "UYU", 2},
    {"UZS", "Uzbekistan Sum", "UZS", 2},
    {"VED", "Bolivar Soberano", "VED", 2},
    {"VES", "Bolivar Soberano", "VES", 2},
    {"VND", "Dong", "₫", 0},
    {"VUV", "Vatu", "VUV", 0},
    {"WST", "Tala", "WST", 2},
    {"XAF", "CFA Franc BEAC", "FCFA", 0},
    {"XCD", "East Caribbean Dollar", "EC$", 2},
    {"XCG", "Caribbean Guilder", "XCG", 2},
    {"XOF", "CFA Franc BCEAO", "XOF", 0},
    {"XPF", "CFP Franc", "XPF", 0},
    {"YER", "Yemeni Rial", "YER", 2},
    {"ZAR", "Rand", "R", 2},
    {"ZMW", "Zambian Kwacha", "ZMW", 2},
    {"ZWG", "Zimbabwe Gold", "ZWG", 2},
};

constexpr bool ordered_by_code() {
  for (size_t i = 1; i < std::size(CURRENCIES); ++i)
    if (!(CURRENCIES[i - 1].code < CURRENCIES[i].code)) return false;
  return true;
}
static_assert(ordered_by_code(), "the table is ordered by code, each code once");

// The signs read as one currency. A sign several currencies write ("$",
// "kr", "¥" for yen and yuan alike, "C$" for Canada and Nicaragua) is not
// among them; its prefixed forms are.
struct SignReading {
  std::string_view sign;
  std::string_view code;
};
constexpr SignReading SIGNS[] = {
    {"€", "EUR"},   {"£", "GBP"},   {"US$", "USD"}, {"CA$", "CAD"}, {"A$", "AUD"},  {"AU$", "AUD"},
    {"NZ$", "NZD"}, {"HK$", "HKD"}, {"S$", "SGD"},  {"SG$", "SGD"}, {"MX$", "MXN"}, {"NT$", "TWD"},
    {"R$", "BRL"},  {"CN¥", "CNY"}, {"JP¥", "JPY"}, {"₹", "INR"},   {"₩", "KRW"},   {"₽", "RUB"},
    {"₺", "TRY"},   {"₪", "ILS"},   {"₫", "VND"},   {"₱", "PHP"},   {"฿", "THB"},   {"₴", "UAH"},
    {"₦", "NGN"},   {"₸", "KZT"},   {"₾", "GEL"},   {"₼", "AZN"},   {"₮", "MNT"},   {"₭", "LAK"},
    {"₡", "CRC"},   {"₲", "PYG"},   {"GH₵", "GHS"}, {"zł", "PLN"},  {"Kč", "CZK"},  {"Ft", "HUF"},
    {"EC$", "XCD"}, {"TT$", "TTD"}, {"J$", "JMD"},  {"RD$", "DOP"}, {"E£", "EGP"},
};

std::string_view trimmed(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::span<const Currency> active_currencies() { return CURRENCIES; }

const Currency* find_currency(std::string_view code) {
  auto it = std::lower_bound(std::begin(CURRENCIES), std::end(CURRENCIES), code,
                             [](const Currency& currency, std::string_view wanted) { return currency.code < wanted; });
  return it != std::end(CURRENCIES) && it->code == code ? &*it : nullptr;
}

std::optional<std::string> currency_code_of(std::string_view text) {
  text = trimmed(text);
  if (text.size() == 3) {
    std::string upper(text);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (const Currency* currency = find_currency(upper)) return std::string(currency->code);
  }
  for (const SignReading& reading : SIGNS)
    if (reading.sign == text) return std::string(reading.code);
  return std::nullopt;
}

std::optional<std::string> wallet_currency_code(std::string_view label) { return currency_code_of(label); }

bool is_dollar(const Currency& currency) { return currency.name.ends_with("Dollar"); }

std::span<const Currency* const> dollar_currencies() {
  static const std::vector<const Currency*> dollars = [] {
    std::vector<const Currency*> listed;
    for (const Currency& currency : CURRENCIES)
      if (is_dollar(currency)) listed.push_back(&currency);
    return listed;
  }();
  return dollars;
}

}  // namespace varnio
