// Keeps the game library buildable while its folders are empty.
