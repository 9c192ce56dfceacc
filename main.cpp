// Szemelyi szamok: tells whether a list of personal identification numbers
// holds a man's number, that is an entry whose first character is '1'.
#include <iostream>
#include <string>

void beolvasas(int &db, std::string *tomb);
bool eldontes(int db, const std::string *tomb);
void kiiras(bool van);

int main()
{
    // The heading goes out before any work is done.
    std::cout << "Szemelyi szamok" << std::endl;

    const int MaxN = 100;
    std::string szemszamok[MaxN];
    int N = 0;
    beolvasas(N, szemszamok);
    const bool VAN = eldontes(N, szemszamok);
    kiiras(VAN);

    // A verdict that never reached its reader must not pass for a success,
    // so the one check of the output comes after its last flush.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "szemelyi_szamok: irasi hiba a kimeneten\n";
        return 1;
    }
    return 0;
}

void beolvasas(int &db, std::string *tomb)
{
    db = 2;
    tomb[0] = "42345";
    tomb[1] = "23452";
}

bool eldontes(int db, const std::string *tomb)
{
    // An empty entry yields its terminating '\0' here, so it is no hit.
    int i = 0;
    while (i < db && tomb[i][0] != '1') {
        ++i;
    }
    return i < db;
}

void kiiras(bool van)
{
    std::cout << (van ? "VAN ferfi" : "NINCS ferfi");
}
