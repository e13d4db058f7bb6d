// The game's entry point (the launch path grows with the application shell).
int main()
{
    return 0;
}
