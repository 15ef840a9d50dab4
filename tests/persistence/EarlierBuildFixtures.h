#pragma once
// Save texts as an earlier build wrote them: made once with libmcrypt and
// OpenSSL alone (ReferenceSaveCipher), fixed salts and vectors, the default
// password "MintHarbor", and the indented JSON of those builds. Pinned here so
// that a change to our cipher or readers that would strand old files fails.

// "1234"
inline constexpr const char* kEarlierScore =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P68Dy8oqZ9ZqvbUqa6QypRJ55u4P/"
    "YsZBs1tPrnpE8Co";

// {"Score": kEarlierScore, "VirusLevel": 7.0, "SpeedLevel": 2, "Is6TypesEnabled": 0}
inline constexpr const char* kEarlierSaveGame =
    "oKGio6SlpqeoqaqrrK2ur7CxsrO0tba3uLm6u7y9vr///v38+/r5+Pf29fTz8vHw7+7t7Ovq6ejn5uXk4+Lh4K758JZC6l5L+t33OpslDjCQ1Z2YETid"
    "Om2RCnO6HUmDskB6O11ZDXE7N5WdFjATO+jvL29/oTpETYnH+zkS2uZ8Rkav6J67Bh93yNzz9XfVfFt5nzF+b16alFJVVKwiHKOqhGqYlmBd2CmayDx3"
    "jEhR8oWihLUPuuV8OUtNqSezJ0bLw6EfsgxmpLAaC7AYbIHfkTvuaxjtvh3oV83SEEU+AEAfuzkmmCIUP2GnJ3WtTKeLMaN6reutlq4G3WH7fCSaIx69"
    "KbYi0MjZjbL62x2AC+pbMeGWGBdqD59HZ8RN";

// {"HighScore": "98765", "UserName": "Zoë", "UserPhoto": "", "SaveDate": "31/12/2025 23:59:58"}
inline constexpr const char* kEarlierUserData =
    "//79/Pv6+fj39vX08/Lx8O/u7ezr6uno5+bl5OPi4eAAAQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHzGvx/mRQ9utwBFRjLzsdwKlpiCnM8OV"
    "AoR5FH0rwURAUiXfXGDs6UXfRPXiIuY2diAx5TiX+wtCx0wX4rwyIvQCxQcanZMu9R8fEG0vnnVBmzONzQylZm7cb6JxWGbFpqrNWt2bqKBNbK3cnptO"
    "RBevkdxatRUMKTkFxXPavqzn";
