// First version: only what the playfield relies on; saving and continuing come next.
#include "Scripts/persistence/SaveManager.h"

void SaveManager::Awake() { engine::ClaimPersistentInstance(*this); }
void SaveManager::Start() {}
void SaveManager::OnApplicationQuit() {}
void SaveManager::SaveData(int) {}
void SaveManager::CheckSaveData() {}
void SaveManager::LoadDataAndStart() {}
int SaveManager::GetScore() { return 0; }
void SaveManager::UpdateHighScore() {}
