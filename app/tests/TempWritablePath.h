// A fresh writable folder per test, removed afterwards; the services'
// singletons and hooks are reset around each test.
#pragma once

#include "app/ServiceHooks.h"
#include "app/VarList.h"
#include "engine/FileUtils.h"
#include "host/RecordingHost.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

class TempWritablePath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<TempFolder>("pocketpool-app");
        m_dir = m_folder->path();
        ASSERT_TRUE(engine::FileUtils::getInstance()->setWritablePath(m_dir));
        ServiceHooks::get().reset();
        ServiceHooks::get().appTimeMs = [this] { return m_now; };
        m_host = std::make_unique<host::RecordingHost>();
        VarList::purgeSharedVarLIst();
    }

    void TearDown() override
    {
        VarList::purgeSharedVarLIst();
        m_host.reset();
        ServiceHooks::get().reset();
        engine::FileUtils::destroyInstance();
        m_folder.reset();
    }

    std::string path(const std::string& name) const { return m_dir + name; }

    void writeRaw(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string readRaw(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<TempFolder> m_folder;
    std::string m_dir; // the folder, ending in '/'
    // Every host call of the test, in order; device values empty unless set.
    std::unique_ptr<host::RecordingHost> m_host;
    int64_t m_now = 1700000000000; // the controlled application clock, ms
};
